// Front matter as the workspace files write and read it.
import { quoteFrontmatterValue, splitFrontmatter, splitLines } from '../frontmatter';
import { WorkspaceError } from './naming';

export const quoted = (value: unknown): string =>
  quoteFrontmatterValue(typeof value === 'string' ? value : value == null ? '' : String(value));

/** A number's decimal text; an empty quoted text when there is no finite number. */
export const numberValue = (value: number | null | undefined): string =>
  typeof value === 'number' && Number.isFinite(value) ? String(value) : '""';

/** A front-matter block of already written values, then one empty line, then the body. */
export function withFrontmatter(entries: [string, string][], body: string): string {
  return ['---', ...entries.map(([k, v]) => `${k}: ${v}`), '---', '', body].join('\n');
}

/** Key to value of a note's front matter; the first occurrence of a key wins. */
export function readFrontmatter(text: string): Record<string, string> {
  const out: Record<string, string> = {};
  const { frontmatter } = splitFrontmatter(text ?? '');
  if (frontmatter === '') return out;
  for (const line of splitLines(frontmatter)) {
    const m = /^([A-Za-z_][A-Za-z0-9_-]*):[ \t]*(.*)$/.exec(line);
    if (!m || m[1] in out) continue;
    let value = m[2].trim();
    if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) {
      value = value.slice(1, -1).replace(/\\(["\\])/g, '$1');
    } else if (value.length >= 2 && value.startsWith("'") && value.endsWith("'")) {
      value = value.slice(1, -1);
    }
    out[m[1]] = value;
  }
  return out;
}

/** A front-matter value as a number, or null when it is empty or not a finite number. */
export function frontmatterNumber(fm: Record<string, string>, key: string): number | null {
  const v = fm[key];
  if (v === undefined || v.trim() === '') return null;
  const n = Number(v.trim());
  return Number.isFinite(n) ? n : null;
}

/** A front-matter value, or null when it is missing or empty. */
export function frontmatterText(fm: Record<string, string>, key: string): string | null {
  const v = fm[key];
  return v === undefined || v === '' ? null : v;
}

/**
 * Sets, replaces or (with null) removes one key of a note's front matter. The value is written as
 * given, so callers quote it; a value holding a line break is refused, since the next line would
 * read as a key of its own (a forged `generated_by`, say).
 */
export function setFrontmatterKey(text: string, key: string, value: string | null): string {
  if (typeof key !== 'string' || !/^[A-Za-z_][A-Za-z0-9_]*$/.test(key)) {
    throw new WorkspaceError('That is not a frontmatter key');
  }
  if (value !== null && /[\r\n\u0085\u2028\u2029]/.test(String(value))) {
    throw new WorkspaceError('A frontmatter value has to fit on one line');
  }
  const src = String(text ?? '').replace(/\r\n?/g, '\n');
  const lines = src.split('\n');
  const close = lines[0] === '---' ? lines.indexOf('---', 1) : -1;
  if (close < 0) {
    if (value === null) return text;
    return `---\n${key}: ${value}\n---\n\n${src}`;
  }
  const block = lines.slice(1, close);
  const rest = lines.slice(close + 1).join('\n');
  const closedByNewline = close < lines.length - 1;
  const keyLine = new RegExp(`^${key}[ \\t]*:`);
  const at = block.findIndex((line) => keyLine.test(line));
  if (at >= 0) {
    if (value === null) block.splice(at, 1);
    else block[at] = `${key}: ${value}`;
  } else if (value !== null) {
    block.push(`${key}: ${value}`);
  }
  while (block.length > 0 && block[block.length - 1] === '') block.pop();
  if (block.length === 0) return rest.replace(/^\n+/, '');
  return `---\n${block.join('\n')}\n---${closedByNewline ? '\n' : ''}${rest}`;
}
