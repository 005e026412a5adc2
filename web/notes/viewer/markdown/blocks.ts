// A note's Markdown as blocks, in the few forms notes use: fences, headings, rules, tables,
// quotes and call-outs, lists with task boxes, and paragraphs.
import { splitFrontmatter } from '../../frontmatter';

export interface ListItem {
  text: string;
  /** null when the item has no task box. */
  checked: boolean | null;
  ordered: boolean;
  children: ListItem[];
}

export type Block =
  | { type: 'code'; lang: string; text: string }
  | { type: 'heading'; level: number; text: string }
  | { type: 'rule' }
  | { type: 'table'; header: string[]; rows: string[][] }
  | { type: 'quote'; callout: { kind: string; title: string } | null; blocks: Block[] }
  | { type: 'list'; ordered: boolean; items: ListItem[] }
  | { type: 'paragraph'; lines: string[] };

const fence = /^\s{0,3}(`{3,}|~{3,})\s*([^`\s]*)/;
const heading = /^\s{0,3}(#{1,6})(?:\s+(.*?))?\s*#*\s*$/;
const rule = /^\s{0,3}([-*_])(?:\s*\1){2,}\s*$/;
const quote = /^\s{0,3}>\s?/;
const listItem = /^([ \t]*)([-*+]|\d+[.)])\s+(.*)$/;
const tableSeparator = /^\s*\|?\s*:?-+:?\s*(?:\|\s*:?-+:?\s*)*\|?\s*$/;
const callout = /^\[!([A-Za-z][\w-]*)\][+-]?\s*(.*)$/;

/** The cells of a table row, split at "|" without its outer pipes. */
export function tableCells(line: string): string[] {
  let row = line.trim();
  if (row.startsWith('|')) row = row.slice(1);
  if (row.endsWith('|') && !row.endsWith('\\|')) row = row.slice(0, -1);
  return row.split('|').map((c) => c.trim());
}

const isTableStart = (lines: string[], i: number) =>
  lines[i].includes('|') &&
  i + 1 < lines.length &&
  lines[i + 1].includes('-') &&
  tableSeparator.test(lines[i + 1]);

function startsBlock(lines: string[], i: number): boolean {
  const line = lines[i];
  return (
    line.trim() === '' ||
    fence.test(line) ||
    heading.test(line) ||
    rule.test(line) ||
    quote.test(line) ||
    listItem.test(line) ||
    isTableStart(lines, i)
  );
}

const depthOf = (indent: string) => Math.floor(indent.replace(/\t/g, '  ').length / 2);

function parseList(lines: string[], start: number): { block: Block; next: number } {
  const ordered = /\d/.test(listItem.exec(lines[start])![2]);
  const items: ListItem[] = [];
  // The open item at each depth, so a deeper item joins the one above it.
  const open: ListItem[] = [];
  let i = start;
  for (; i < lines.length; i++) {
    const m = listItem.exec(lines[i]);
    if (!m) break;
    const depth = Math.min(depthOf(m[1]), open.length);
    let text = m[3];
    let checked: boolean | null = null;
    const box = /^\[([ xX])\]\s+/.exec(text);
    if (box) {
      checked = box[1] !== ' ';
      text = text.slice(box[0].length);
    }
    const item: ListItem = { text, checked, ordered: /\d/.test(m[2]), children: [] };
    open.length = depth;
    if (depth === 0) items.push(item);
    else open[depth - 1].children.push(item);
    open.push(item);
  }
  return { block: { type: 'list', ordered, items }, next: i };
}

function parseLines(lines: string[]): Block[] {
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    const opened = fence.exec(line);
    if (opened) {
      const mark = opened[1];
      const body: string[] = [];
      i++;
      while (i < lines.length && !new RegExp(`^\\s{0,3}${mark[0]}{${mark.length},}\\s*$`).test(lines[i])) {
        body.push(lines[i]);
        i++;
      }
      blocks.push({ type: 'code', lang: opened[2], text: body.join('\n') });
      i++;
      continue;
    }
    if (line.trim() === '') {
      i++;
      continue;
    }
    const h = heading.exec(line);
    if (h) {
      blocks.push({ type: 'heading', level: h[1].length, text: h[2] ?? '' });
      i++;
      continue;
    }
    if (rule.test(line)) {
      blocks.push({ type: 'rule' });
      i++;
      continue;
    }
    if (isTableStart(lines, i)) {
      const header = tableCells(line);
      const rows: string[][] = [];
      i += 2;
      while (i < lines.length && lines[i].includes('|') && lines[i].trim() !== '') {
        rows.push(tableCells(lines[i]));
        i++;
      }
      blocks.push({ type: 'table', header, rows });
      continue;
    }
    if (quote.test(line)) {
      const inner: string[] = [];
      while (i < lines.length && quote.test(lines[i])) {
        inner.push(lines[i].replace(quote, ''));
        i++;
      }
      const c = callout.exec(inner[0] ?? '');
      if (c) inner.shift();
      blocks.push({
        type: 'quote',
        callout: c ? { kind: c[1].toLowerCase(), title: c[2].trim() || c[1] } : null,
        blocks: parseLines(inner),
      });
      continue;
    }
    if (listItem.test(line)) {
      const { block, next } = parseList(lines, i);
      blocks.push(block);
      i = next;
      continue;
    }
    const paragraph: string[] = [line.trim()];
    i++;
    while (i < lines.length && !startsBlock(lines, i)) {
      paragraph.push(lines[i].trim());
      i++;
    }
    blocks.push({ type: 'paragraph', lines: paragraph });
  }
  return blocks;
}

/** A note's body (front matter removed) as blocks. */
export function parseMarkdown(content: string): Block[] {
  const { body } = splitFrontmatter(content.replace(/\r\n?/g, '\n'));
  return parseLines(body.split('\n'));
}
