// How a spoken word is compared with a written one: the word as said (case, quotes, "&" and "%"
// spelt out), numbers in their spoken forms, and a match that forgives spelling variants and a
// slip of the recogniser in longer words.
import { smallNumberWords } from '../../../lib/numbers';
import { editDistance } from '../../../lib/text';

const apostrophes = /[\u2018\u2019\u201B\u02BC\u2032\u00B4]/g;
const edgeKeepingSigns = /^[^\p{L}\p{N}&%]+|[^\p{L}\p{N}&%]+$/gu;
const edges = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;

export function spokenWord(word: string): string {
  const w = word.toLowerCase().replace(apostrophes, "'");
  const sign = w.replace(edgeKeepingSigns, '');
  if (sign === '&') return 'and';
  if (sign === '%') return 'percent';
  const t = w.replace(edges, '');
  return /^\p{L}(?:\.\p{L})+$/u.test(t) ? t.replace(/\./g, '') : t;
}

/** The words of a text as they are said, "1,500" as one number and "&" as "and". */
export function spokenTokens(text: string): string[] {
  return text
    .replace(/(?<=\d),(?=\d{3}(?!\d))/g, '')
    .replace(/%/g, ' percent ')
    .replace(/&/g, ' and ')
    .split(/[\s\-\u2010-\u2015]+/)
    .map(spokenWord)
    .filter((w) => w !== '');
}

const ones = smallNumberWords;
const tens = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];

const twoDigits = (n: number): string[] =>
  n < 20 ? [ones[n]] : [tens[Math.floor(n / 10)], ...(n % 10 ? [ones[n % 10]] : [])];

/** The ways a number of up to four digits is said, each as its words; none for anything else. */
export function numberForms(digits: string): string[][] {
  if (!/^(?:0|[1-9]\d{0,3})$/.test(digits)) return [];
  const n = Number(digits);
  if (n === 0) return [['zero']];
  const thousands = Math.floor(n / 1000);
  const hundreds = Math.floor(n / 100) % 10;
  const rest = n % 100;
  const full: string[] = [];
  if (thousands) full.push(ones[thousands], 'thousand');
  if (hundreds) full.push(ones[hundreds], 'hundred');
  if (rest) {
    if (thousands || hundreds) full.push('and');
    full.push(...twoDigits(rest));
  }
  const forms = [full];
  if (full.includes('and')) forms.push(full.filter((w) => w !== 'and'));
  if (n >= 1100 && n % 1000 !== 0) {
    const tail = rest === 0 ? ['hundred'] : rest < 10 ? ['oh', ones[rest]] : twoDigits(rest);
    forms.push([...twoDigits(Math.floor(n / 100)), ...tail]);
  }
  return forms;
}

const americanRules: readonly [RegExp, string][] = [
  [/^([a-z]{3,})our(s|ed|ing|ful|able|ite|ites|ist|ists|y)?$/, '$1or$2'],
  [/^([a-z]{3,})is(e|es|ed|ing|er|ers|ation|ations)$/, '$1iz$2'],
  [/^([a-z]{3,})ys(e|es|ed|ing)$/, '$1yz$2'],
  [/^([a-z]{2,})tre(s)?$/, '$1ter$2'],
];

/** The American spelling of a British one ("colour", "organise", "analyse", "centre"). */
export function americanForm(word: string): string {
  let w = word;
  for (const [pattern, replacement] of americanRules) w = w.replace(pattern, replacement);
  return w;
}

export function sameWord(a: string, b: string): boolean {
  const x = a.toLowerCase().replace(/'/g, '');
  const y = b.toLowerCase().replace(/'/g, '');
  if (x === y) return true;
  if (/\d/.test(x) || /\d/.test(y)) return false;
  if (americanForm(x) === americanForm(y)) return true;
  if (x.length < 4 || y.length < 4) return false;
  return editDistance(x, y) <= Math.max(1, Math.floor(Math.max(x.length, y.length) / 5));
}

/** Whether the words from `at` on begin with the form, word by word. */
export function startsWithForm(words: readonly string[], at: number, form: readonly string[]): boolean {
  if (at + form.length > words.length) return false;
  return form.every((w, k) => sameWord(words[at + k], w));
}
