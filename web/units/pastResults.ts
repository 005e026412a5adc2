// Reading finished units and their marks from a pasted transcript or a spreadsheet's text.
import { findUnitCode } from '../study/data/unitCode';

export interface ImportRow {
  code: string;
  name: string;
  mark: number;
  credit: number;
  term: string;
  source: string;
}

export interface SkippedLine {
  line: string;
  why: string;
}

type Column = 'code' | 'mark' | 'credit' | 'term' | 'name';

const columnPatterns: readonly [Column, RegExp][] = [
  ['code', /\b(?:(?:unit|subject)\s+)?code\b|^(?:unit|subject)$/i],
  ['mark', /\b(?:mark|result|score|final)\b/i],
  ['credit', /\b(?:credit|cp|point|points)\b/i],
  ['term', /\b(?:term|semester|session|period|year)\b/i],
  ['name', /\b(?:name|title|description)\b/i],
];

function csvCells(line: string): string[] {
  const cells: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const ch = line[i];
    if (quoted) {
      if (ch === '"' && line[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') {
      cells.push(cell);
      cell = '';
    } else cell += ch;
  }
  cells.push(cell);
  return cells.map((c) => c.trim());
}

function headerOf(cells: readonly string[]): Partial<Record<Column, number>> | null {
  const taken = new Set<number>();
  const found: Partial<Record<Column, number>> = {};
  for (const [column, pattern] of columnPatterns) {
    const i = cells.findIndex((c, idx) => !taken.has(idx) && pattern.test(c));
    if (i >= 0) {
      found[column] = i;
      taken.add(i);
    }
  }
  const count = Object.keys(found).length;
  return found.mark !== undefined || (found.code !== undefined && count >= 2) ? found : null;
}

const firstNumber = (text: string): number | null => {
  const m = /\d+(?:\.\d+)?/.exec(text);
  return m ? Number(m[0]) : null;
};

const plainNumber = /^\d+(?:\.\d+)?$/;

export function parsePastResults(
  text: string,
  defaultTerm = 'Imported',
): { rows: ImportRow[]; skipped: SkippedLine[] } {
  const lines = text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter(Boolean);
  const tabbed = lines.some((l) => l.includes('\t'));
  const rows: ImportRow[] = [];
  const skipped: SkippedLine[] = [];
  let header: Partial<Record<Column, number>> | null = null;
  const term = defaultTerm.trim() || 'Imported';

  for (const line of lines) {
    const cells = tabbed ? line.split('\t').map((c) => c.trim()) : csvCells(line);
    if (!header) {
      const h = headerOf(cells);
      if (h) {
        header = h;
        continue;
      }
    }
    const codeText = header?.code !== undefined ? (cells[header.code] ?? '') : line;
    const code = findUnitCode(codeText.toUpperCase());
    if (!code) {
      if (/\d/.test(line)) skipped.push({ line, why: 'No unit code in it' });
      continue;
    }
    let mark: number | null = null;
    if (header?.mark !== undefined) {
      const n = firstNumber(cells[header.mark] ?? '');
      mark = n !== null && n >= 0 && n <= 100 ? n : null;
    } else {
      for (let i = cells.length - 1; i >= 0; i--) {
        const c = cells[i];
        if (c.toUpperCase() === code || c.toUpperCase().includes(code)) continue;
        const n = firstNumber(c);
        if (n !== null && n >= 0 && n <= 100) {
          mark = n;
          break;
        }
      }
    }
    if (mark === null) {
      skipped.push({ line, why: `No mark between 0 and 100 for ${code}` });
      continue;
    }
    const creditNumber = header?.credit !== undefined ? firstNumber(cells[header.credit] ?? '') : null;
    const credit = creditNumber !== null && creditNumber > 0 && creditNumber <= 48 ? creditNumber : 6;
    const termCell = header?.term !== undefined ? (cells[header.term] ?? '').trim() : '';
    let name: string;
    if (header?.name !== undefined) name = (cells[header.name] ?? '').trim();
    else {
      const candidates = cells.filter((c) => c.toUpperCase() !== code && !plainNumber.test(c));
      const longest = candidates.reduce((a, b) => (b.length > a.length ? b : a), '');
      name = longest.replace(new RegExp(code, 'ig'), '').trim();
    }
    rows.push({ code, name: name || code, mark, credit, term: termCell || term, source: line });
  }
  return { rows, skipped };
}
