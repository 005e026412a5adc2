// Front matter of the assistant's notes as they are read back: forgiving of hand edits.
import { splitFrontmatter } from '../../notes';

export interface ReadFrontmatter {
  /** Each key's raw value, trimmed. */
  raw: Map<string, string>;
  body: string;
}

export function readFrontmatter(text: string): ReadFrontmatter {
  const { frontmatter, body } = splitFrontmatter(text);
  const raw = new Map<string, string>();
  for (const line of frontmatter.split(/\r?\n/)) {
    const m = /^([A-Za-z_][\w-]*):(.*)$/.exec(line);
    if (m && !raw.has(m[1])) raw.set(m[1], m[2].trim());
  }
  return { raw, body };
}

/** A value without the quotes at either end. */
export function plainValue(value: string | undefined): string {
  return (value ?? '').replace(/^["']/, '').replace(/["']$/, '').trim();
}

/** A value written as a JSON string, else the plain value. */
export function stringValue(value: string | undefined): string {
  const v = (value ?? '').trim();
  if (v.startsWith('"')) {
    try {
      const parsed: unknown = JSON.parse(v);
      if (typeof parsed === 'string') return parsed;
    } catch {
      // a hand-edited value: read plainly
    }
  }
  return plainValue(v);
}

/** A bracketed, comma-separated list of unit codes, or a single one, upper-cased. */
export function unitsValue(value: string | undefined): string[] {
  const v = (value ?? '').trim();
  const inner = v.startsWith('[') && v.endsWith(']') ? v.slice(1, -1) : v;
  const units: string[] = [];
  for (const item of inner.split(',')) {
    const unit = plainValue(item).toUpperCase();
    if (unit && !units.includes(unit)) units.push(unit);
  }
  return units;
}

export function numberValue(value: string | undefined): number {
  const n = Number(plainValue(value));
  return Number.isFinite(n) ? n : 0;
}

/** The first "# " heading of a body, or "". */
export function firstHeading(body: string): string {
  const m = /^# +(.+?)\s*$/m.exec(body);
  return m ? m[1] : '';
}
