// What each artifact kind's content must be, read into the shape a view or a saved note uses.

export interface Card {
  front: string;
  back: string;
}

export interface QuizQuestion {
  q: string;
  options: string[];
  answer: number;
  why: string;
}

export interface PlanBlock {
  date: string;
  start: string;
  end: string;
  unit: string | null;
  title: string;
  why: string;
}

/** Line ends made "\n"; control characters other than tab and line break removed. */
export function normaliseContent(text: string): string {
  return text.replace(/\r\n?/g, '\n').replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, '');
}

/** A JSON kind's content without a surrounding json fence, parsed; undefined when it is not JSON. */
export function parseJsonContent(text: string): unknown {
  const m = /^\s*```(?:json)?[ \t]*\n([\s\S]*?)\n?```\s*$/i.exec(text);
  try {
    return JSON.parse(m ? m[1] : text);
  } catch {
    return undefined;
  }
}

function splitRow(line: string): string[] {
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < line.length; i++) {
    if (line[i] === '\\' && line[i + 1] === '|') {
      cell += '|';
      i++;
    } else if (line[i] === '|') {
      cells.push(cell);
      cell = '';
    } else cell += line[i];
  }
  cells.push(cell);
  if (cells.length > 1 && cells[0].trim() === '') cells.shift();
  if (cells.length > 1 && cells[cells.length - 1].trim() === '') cells.pop();
  return cells;
}

function splitCsv(line: string): string[] {
  const cells: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') {
      cells.push(cell);
      cell = '';
    } else cell += c;
  }
  cells.push(cell);
  return cells;
}

/** A table's rows, header first; null when the content is not a table. */
export function parseTable(text: string): string[][] | null {
  const lines = text
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
  let rows: string[][];
  if (lines.filter((l) => l.includes('|')).length >= 2) {
    rows = lines
      .filter((l) => l.includes('|'))
      .map(splitRow)
      .filter((cells) => !cells.every((c) => /^:?-{2,}:?$/.test(c.trim())));
  } else if (lines.length >= 2 && lines[0].includes(',')) {
    rows = lines.map(splitCsv);
  } else return null;
  if (rows.length < 2) return null;
  const columns = Math.min(20, Math.max(...rows.map((r) => r.length)));
  return rows
    .slice(0, 501)
    .map((r) => Array.from({ length: columns }, (_, i) => (r[i] ?? '').trim().slice(0, 400)));
}

/** Cards written as "Q:" and "A:" lines, a blank line between cards. */
export function parseCards(text: string): Card[] {
  const cards: Card[] = [];
  let front = '';
  let back: string[] | null = null;
  const close = () => {
    const answer = back?.join('\n').trim() ?? '';
    if (
      front &&
      answer &&
      !cards.some((c) => c.front.toLowerCase() === front.toLowerCase()) &&
      cards.length < 40
    )
      cards.push({ front, back: answer });
    front = '';
    back = null;
  };
  for (const raw of text.split('\n')) {
    const line = raw
      .trim()
      .replace(/^(?:[-*]|\d+[.)])\s+/, '')
      .replace(/\*\*/g, '')
      .trim();
    if (line === '') {
      close();
      continue;
    }
    const q = /^Q[:.]\s*(.*)$/i.exec(line);
    const a = /^A[:.]\s*(.*)$/i.exec(line);
    if (q) {
      close();
      front = q[1].trim();
    } else if (a && front && back === null) back = [a[1]];
    else if (back !== null) back.push(line);
  }
  close();
  return cards;
}

const text = (v: unknown, max: number) => (typeof v === 'string' ? v.trim().slice(0, max) : '');

export function parseQuiz(content: string): QuizQuestion[] {
  const data = parseJsonContent(content);
  const list = Array.isArray(data) ? data : (data as { questions?: unknown } | undefined)?.questions;
  if (!Array.isArray(list)) return [];
  const out: QuizQuestion[] = [];
  for (const item of list.slice(0, 30)) {
    if (!item || typeof item !== 'object') continue;
    const o = item as Record<string, unknown>;
    const q = text(o.q ?? o.question, 400);
    const options = Array.isArray(o.options)
      ? o.options
          .map((x) => text(x, 240))
          .filter(Boolean)
          .slice(0, 8)
      : [];
    const answer = typeof o.answer === 'number' ? Math.round(o.answer) : NaN;
    if (!q || options.length < 2 || !(answer >= 0 && answer < options.length)) continue;
    out.push({ q, options, answer, why: text(o.why ?? o.explanation, 600) });
  }
  return out;
}

function realDate(s: unknown): s is string {
  if (typeof s !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(s)) return false;
  const d = new Date(s + 'T00:00:00Z');
  return !Number.isNaN(d.getTime()) && d.toISOString().slice(0, 10) === s;
}

const clock = (s: unknown): s is string => typeof s === 'string' && /^(?:[01]\d|2[0-3]):[0-5]\d$/.test(s);

export function parseStudyPlan(content: string): PlanBlock[] {
  const data = parseJsonContent(content);
  const list = Array.isArray(data) ? data : (data as { blocks?: unknown } | undefined)?.blocks;
  if (!Array.isArray(list)) return [];
  const out: PlanBlock[] = [];
  for (const item of list.slice(0, 60)) {
    if (!item || typeof item !== 'object') continue;
    const o = item as Record<string, unknown>;
    const title = text(o.title, 120);
    if (!realDate(o.date) || !clock(o.start) || !clock(o.end) || o.end <= o.start || !title) continue;
    const unit = typeof o.unit === 'string' ? o.unit.trim().toUpperCase() : '';
    out.push({
      date: o.date,
      start: o.start,
      end: o.end,
      unit: /^(?:[A-Z]{4}\d{4}|\d{5})$/.test(unit) ? unit : null,
      title,
      why: text(o.why, 200),
    });
  }
  return out.sort((a, b) =>
    a.date + a.start < b.date + b.start ? -1 : a.date + a.start > b.date + b.start ? 1 : 0,
  );
}
