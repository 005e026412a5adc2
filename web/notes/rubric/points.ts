// Points written inside a criterion's or a band's text: "(up to 10 marks)", "Referencing /20",
// "5 marks", "10 - Analysis".

export interface PointsInText {
  points: number | null;
  rest: string;
}

const num = '(\\d+(?:\\.\\d+)?)';
const unitWord = '(?:marks?|mks?|pts?|points?)';

const parenthesised = new RegExp(
  `\\(\\s*(?:up\\s+to\\s+)?${num}(?:\\s*(?:-|\\u2013|\\u2014|to)\\s*${num})?\\s*(?:${unitWord}|%)?\\s*\\)`,
  'i',
);
const trailingSlash = new RegExp(`(?:^|\\s)\\/\\s*${num}\\s*$`);
const trailingUnit = new RegExp(`(?:^|\\s)${num}\\s*${unitWord}\\s*$`, 'i');
const leading = new RegExp(`^\\s*${num}\\s*(?:${unitWord})?\\s*(?:-|\\u2013|:)\\s*`, 'i');
const bandLeading = new RegExp(
  `^\\s*${num}\\s*(?:${unitWord})?(?:\\s*(?:-|\\u2013|\\u2014|:|\\.|\\))\\s*|\\s+)(?=\\S)`,
  'i',
);

const tidy = (s: string) => s.replace(/\s+/g, ' ').trim();

export function pointsInText(text: string): PointsInText {
  let m = parenthesised.exec(text);
  if (m) {
    return {
      points: Number(m[2] ?? m[1]),
      rest: tidy(text.slice(0, m.index) + ' ' + text.slice(m.index + m[0].length)),
    };
  }
  m = trailingSlash.exec(text) ?? trailingUnit.exec(text);
  if (m) return { points: Number(m[1]), rest: tidy(text.slice(0, m.index)) };
  m = leading.exec(text);
  if (m) return { points: Number(m[1]), rest: tidy(text.slice(m[0].length)) };
  return { points: null, rest: tidy(text) };
}

const bareAmount = new RegExp(`^\\s*${num}\\s*(?:${unitWord})?\\s*$`, 'i');

/**
 * A band cell: a leading amount of at most 1 000 counts first, then the usual forms. A cell that
 * holds only an amount ("4", "4 marks") is that many points with no description.
 */
export function pointsInBandCell(text: string): PointsInText {
  const m = bandLeading.exec(text) ?? bareAmount.exec(text);
  if (m && Number(m[1]) <= 1000) return { points: Number(m[1]), rest: tidy(text.slice(m[0].length)) };
  return pointsInText(text);
}

const bandWords = new Set([
  'high distinction',
  'hd',
  'distinction',
  'credit',
  'cr',
  'pass',
  'fail',
  'exemplary',
  'outstanding',
  'excellent',
  'very good',
  'good',
  'strong',
  'proficient',
  'competent',
  'accomplished',
  'developing',
  'emerging',
  'satisfactory',
  'unsatisfactory',
  'adequate',
  'inadequate',
  'limited',
  'minimal',
  'needs improvement',
  'poor',
  'weak',
  'absent',
  'missing',
  'not attempted',
  'incomplete',
  'complete',
  'partially complete',
  'no attempt',
  'none',
]);

/** True when a label names a band (HD, Credit, Level 3, B+ …) rather than a criterion. */
export function isBandWord(text: string): boolean {
  const lower = text.toLowerCase().trim();
  if (/^(?:band|level|grade|tier)\s*\d+$/.test(lower)) return true;
  if (/^[a-f][+-]?$/.test(lower)) return true;
  return bandWords.has(lower.replace(/[^a-z]+/g, ' ').trim());
}

/** A band's label: asterisks off both ends, trailing colons and dashes off. */
export function bandLabel(text: string): string {
  return text
    .replace(/^\*+|\*+$/g, '')
    .replace(/[\s:\-\u2013\u2014]+$/, '')
    .replace(/^\*+|\*+$/g, '')
    .trim();
}
