// Slide and page stamps in the student's text: "[Slide N]" or "[Page N]" at the start of a line
// says what was on screen. Written by a key, by Enter when the slide has moved, and read back as
// blocks with a chip per stamp.

export type StampUnit = 'slide' | 'page';

export const stampTag = (unit: StampUnit, page: number) => `[${unit === 'slide' ? 'Slide' : 'Page'} ${page}]`;

const tagSource = String.raw`\[(Slide|Page) (\d{1,4})\]`;
const leadingTags = new RegExp(String.raw`^[ \t]*(?:${tagSource}[ \t]*)+`);
const anyTag = new RegExp(tagSource, 'g');

/** Whether the line begins, after spaces or tabs, with one or more tags. */
export const isStampedLine = (line: string) => leadingTags.test(line);

export type StampBlock =
  | { kind: 'plain'; text: string }
  | { kind: 'stamped'; label: string; unit: StampUnit; page: number; text: string };

/** The text read back: a stamped line opens a block that runs to the next blank line. */
export function stampBlocks(text: string): StampBlock[] {
  const blocks: StampBlock[] = [];
  let plain: string[] = [];
  let stamped: Extract<StampBlock, { kind: 'stamped' }> | null = null;
  const closePlain = () => {
    if (plain.join('\n').trim() !== '') blocks.push({ kind: 'plain', text: plain.join('\n') });
    plain = [];
  };
  const closeStamped = () => {
    if (stamped) blocks.push({ ...stamped, text: stamped.text.trim() });
    stamped = null;
  };
  for (const line of text.replace(/\r\n/g, '\n').split('\n')) {
    const lead = leadingTags.exec(line);
    if (lead) {
      closeStamped();
      closePlain();
      const first = new RegExp(tagSource).exec(lead[0])!;
      const unit: StampUnit = first[1] === 'Slide' ? 'slide' : 'page';
      stamped = {
        kind: 'stamped',
        label: `${first[1]} ${Number(first[2])}`,
        unit,
        page: Number(first[2]),
        text: line.slice(lead[0].length),
      };
    } else if (stamped) {
      if (line.trim() === '') closeStamped();
      else stamped.text += `\n${line}`;
    } else {
      plain.push(line);
    }
  }
  closeStamped();
  closePlain();
  return blocks;
}

export interface Edit {
  value: string;
  caret: number;
}

/** The tag and a space put in place of the selection, the caret after it. */
export function insertStamp(value: string, start: number, end: number, unit: StampUnit, page: number): Edit {
  const tag = `${stampTag(unit, page)} `;
  return { value: value.slice(0, start) + tag + value.slice(end), caret: start + tag.length };
}

/** The page the last tag before the caret names, or null. */
function lastTagPage(before: string, unit: StampUnit): number | null {
  let last: number | null = null;
  for (const m of before.matchAll(anyTag)) {
    last = (m[1] === 'Slide') === (unit === 'slide') ? Number(m[2]) : null;
  }
  return last;
}

/**
 * What a plain Enter writes with auto-stamp on: a line break and the page's tag, when the caret
 * ends a line that holds words and the slide has moved since the last tag; otherwise null, and
 * Enter does what it always does.
 */
export function autoStampEnter(value: string, caret: number, unit: StampUnit, page: number): Edit | null {
  if (caret !== value.length && value[caret] !== '\n') return null;
  const before = value.slice(0, caret);
  const line = before.slice(before.lastIndexOf('\n') + 1);
  if (line.replace(leadingTags, '').trim() === '') return null;
  if (lastTagPage(before, unit) === page) return null;
  const insert = `\n${stampTag(unit, page)} `;
  return { value: before + insert + value.slice(caret), caret: caret + insert.length };
}
