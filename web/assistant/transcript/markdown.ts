// The small Markdown of answers, read into blocks and inline pieces. Nothing here makes HTML: the
// renderer draws each piece as a React element, so model text stays text.
import type { Mark } from './citations';

export const markOpen = '\uE000';
export const markClose = '\uE001';

/** The text with each mark put in at its position, moved left past white space before it. */
export function insertMarks(text: string, marks: readonly Mark[]): string {
  const placed = marks
    .map((m) => {
      let at = Math.max(0, Math.min(text.length, m.at));
      while (at > 0 && /\s/.test(text[at - 1])) at--;
      return { at, n: m.n };
    })
    .sort((a, b) => b.at - a.at || b.n - a.n);
  let out = text;
  for (const m of placed) out = out.slice(0, m.at) + markOpen + m.n + markClose + out.slice(m.at);
  return out;
}

export type Block =
  | { type: 'paragraph'; lines: string[] }
  | { type: 'bullets' | 'numbers'; items: string[] }
  | { type: 'code'; language: string; text: string }
  | { type: 'table'; rows: string[][] };

const bullet = /^\s*[-*•]\s+(.*)$/;
const numbered = /^\s*\d+[.)]\s+(.*)$/;
const fence = /^\s*```\s*([A-Za-z0-9+#.-]*)\s*$/;
const tableSeparator = /^\s*\|?\s*:?-{2,}:?\s*(?:\|\s*:?-{2,}:?\s*)*\|?\s*$/;

function tableCells(line: string): string[] {
  const cells = line
    .trim()
    .replace(/^\|/, '')
    .replace(/\|$/, '')
    .split(/(?<!\\)\|/);
  return cells.map((c) => c.replace(/\\\|/g, '|').trim());
}

export function markdownBlocks(text: string): Block[] {
  const blocks: Block[] = [];
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  let open: Block | null = null;
  const close = () => {
    if (open) blocks.push(open);
    open = null;
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const f = fence.exec(line);
    if (f) {
      close();
      const body: string[] = [];
      for (i++; i < lines.length && !/^\s*```\s*$/.test(lines[i]); i++) body.push(lines[i]);
      blocks.push({ type: 'code', language: f[1], text: body.join('\n') });
      continue;
    }
    if (
      line.includes('|') &&
      i + 1 < lines.length &&
      tableSeparator.test(lines[i + 1]) &&
      tableCells(lines[i + 1]).length === tableCells(line).length
    ) {
      close();
      const rows = [tableCells(line)];
      for (i += 2; i < lines.length && lines[i].includes('|') && lines[i].trim() !== ''; i++)
        rows.push(tableCells(lines[i]));
      i--;
      const width = rows[0].length;
      blocks.push({
        type: 'table',
        rows: rows.map((r) => Array.from({ length: width }, (_, k) => r[k] ?? '')),
      });
      continue;
    }
    if (line.trim() === '') {
      close();
      continue;
    }
    const b = bullet.exec(line);
    const n = b ? null : numbered.exec(line);
    if (b || n) {
      const type = b ? 'bullets' : 'numbers';
      if (!open || open.type !== type) {
        close();
        open = { type, items: [] };
      }
      (open as { items: string[] }).items.push((b ?? n)![1]);
      continue;
    }
    const plain = line.replace(/^\s*#+\s*/, '');
    if (!open || open.type !== 'paragraph') {
      close();
      open = { type: 'paragraph', lines: [] };
    }
    (open as { lines: string[] }).lines.push(plain);
  }
  close();
  return blocks;
}

export type Inline =
  | { type: 'text'; text: string }
  | { type: 'bold'; children: Inline[] }
  | { type: 'code'; text: string }
  | { type: 'link'; label: string; target: string; image: boolean }
  | { type: 'mark'; n: number };

export function inlinePieces(text: string): Inline[] {
  const out: Inline[] = [];
  let plain = '';
  const push = (piece: Inline) => {
    if (plain) out.push({ type: 'text', text: plain });
    plain = '';
    out.push(piece);
  };
  let i = 0;
  while (i < text.length) {
    const rest = text.slice(i);
    let m: RegExpExecArray | null;
    if (rest.startsWith('**')) {
      const end = text.indexOf('**', i + 2);
      if (end > i + 2) {
        push({ type: 'bold', children: inlinePieces(text.slice(i + 2, end)) });
        i = end + 2;
        continue;
      }
    }
    if ((m = /^(`+)([\s\S]+?)\1/.exec(rest))) {
      push({ type: 'code', text: m[2] });
      i += m[0].length;
      continue;
    }
    if ((m = /^(!?)\[([^\]\n]*)\]\(([^)\s]*)\)/.exec(rest))) {
      push({ type: 'link', label: m[2], target: m[3], image: m[1] === '!' });
      i += m[0].length;
      continue;
    }
    if ((m = new RegExp(`^${markOpen}(\\d+)${markClose}`).exec(rest))) {
      push({ type: 'mark', n: Number(m[1]) });
      i += m[0].length;
      continue;
    }
    plain += text[i];
    i++;
  }
  if (plain) out.push({ type: 'text', text: plain });
  return out;
}
