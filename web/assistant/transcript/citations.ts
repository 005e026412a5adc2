// The sources an answer cites, as the transcript lists them and marks them in the text.
import { paths } from '../../shell/paths';

export interface CitedPassage {
  n: number;
  title: string;
  quote: string;
  page: number | null;
  unit: string | null;
  week: number | null;
}

export interface Source {
  n: number;
  title: string;
  where: string;
  quote: string;
  href: string | null;
}

export interface Mark {
  at: number;
  n: number;
  label: string;
}

function whereOf(c: CitedPassage): string {
  const parts: string[] = [];
  const title = c.title.toLowerCase();
  if (c.unit && !title.includes(c.unit.toLowerCase())) parts.push(c.unit.toUpperCase());
  if (c.week !== null && !new RegExp(`week\\s*0*${c.week}(?!\\d)`, 'i').test(c.title))
    parts.push(`Week ${c.week}`);
  if (c.page !== null && !/(?:page|slide|p\.)\s*\d/i.test(c.title)) parts.push(`page ${c.page}`);
  return parts.join(' · ');
}

/** One source per number, in number order. */
export function citationList(citations: readonly CitedPassage[]): Source[] {
  const byNumber = new Map<number, CitedPassage>();
  for (const c of citations) if (!byNumber.has(c.n)) byNumber.set(c.n, c);
  return [...byNumber.values()]
    .sort((a, b) => a.n - b.n)
    .map((c) => ({
      n: c.n,
      title: c.title,
      where: whereOf(c),
      quote: c.quote,
      href: c.unit ? (c.week !== null ? paths.unitWeeks(c.unit, c.week) : paths.unit(c.unit)) : null,
    }));
}

export function citationMarks(citations: readonly (CitedPassage & { at: number })[]): Mark[] {
  return citations.map((c) => {
    const where = whereOf(c);
    return { at: c.at, n: c.n, label: where ? `${c.title}, ${where}` : c.title };
  });
}
