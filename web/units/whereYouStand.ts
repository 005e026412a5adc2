// The texts of a unit's planner: what it stands at, what each band needs, its hurdles and marks.
import type { Assessment } from '../study/assessments/assessments';
import { numberText } from '../study/assessments/assessmentEdits';
import { plural } from '../lib/text';
import {
  assessmentPhrase,
  bandNeedText,
  gradeBand,
  gradeBandNames,
  nextBandNeeds,
  type BandNeed,
  type UnitStanding,
} from '../study/assessments/marks';

const one = (n: number) => n.toFixed(1);
const hasWeight = (a: Assessment) => typeof a.weight === 'number' && a.weight > 0;

export function standingMeta(s: UnitStanding): string {
  return s.markedW > 0
    ? `${numberText(s.markedW)}% marked, ${numberText(s.banked)} banked`
    : 'Nothing marked yet';
}

export function standingHeadline(s: UnitStanding): string {
  if (s.needs.every((n) => n.state === 'secured')) return 'Every band is secured.';
  const need = nextBandNeeds(s) ?? s.needs.find((n) => n.state !== 'secured');
  return (need && bandNeedText(s, need)) ?? '';
}

export interface Figure {
  label: string;
  value: string;
  sub?: string;
}

/** The three figures; `rows` are the planner's rows, for the count of what is still to come. */
export function standingFigures(s: UnitStanding<Assessment>, rows: readonly Assessment[]): Figure[] {
  const out: Figure[] = [];
  out.push(
    s.current === null
      ? { label: 'Average so far', value: 'No marks yet' }
      : {
          label: `Average on the ${numberText(s.markedW)}% marked`,
          value: one(s.current),
          sub: gradeBandNames[gradeBand(s.current)],
        },
  );
  if (s.projected !== null)
    out.push({
      label: s.remainingW > 0 ? `If you average ${s.expect} on the rest` : 'Final mark',
      value: one(s.projected),
      sub: gradeBandNames[gradeBand(s.projected)],
    });
  const toCome = rows.filter((a) => !a.excluded && hasWeight(a) && typeof a.mark !== 'number').length;
  out.push({
    label: 'Still to come',
    value: `${numberText(s.remainingW)}%`,
    sub: plural(toCome, 'assessment'),
  });
  return out;
}

export interface BandCell {
  title: string;
  value: string;
  sub: string;
}

export function bandCells(s: UnitStanding): BandCell[] {
  const phrase = s.solveFor ? `on ${assessmentPhrase(s.solveFor.name)}` : 'across what is left';
  return s.needs.map((n: BandNeed) => {
    const title = `${gradeBandNames[n.band]}, ${n.floor} and up`;
    switch (n.state) {
      case 'needed':
        return { title, value: String(n.need), sub: phrase };
      case 'secured':
        return { title, value: 'Secured', sub: s.solveFor ? 'Already secured' : 'Reached' };
      case 'missed':
        return { title, value: 'Missed', sub: 'Not reached' };
      default:
        return { title, value: 'Out of reach', sub: 'Out of reach' };
    }
  });
}

export function expectingText(s: UnitStanding): string {
  const before = s.solveFor ? assessmentPhrase(s.solveFor.name) : 'the end';
  return `Expecting ${s.expect} on the ${numberText(s.otherW)}% still to come before ${before}`;
}

/** Counted assessments by due (undated last), then name. */
export function marksRows(rows: readonly Assessment[]): Assessment[] {
  const key = (a: Assessment) => a.due ?? '9999';
  return rows
    .filter((a) => !a.excluded)
    .sort((x, y) =>
      key(x) < key(y) ? -1 : key(x) > key(y) ? 1 : x.name < y.name ? -1 : x.name > y.name ? 1 : 0,
    );
}

export function countsForText(a: Assessment): string {
  if (typeof a.mark !== 'number' || !hasWeight(a)) return '';
  const w = a.weight as number;
  return `${numberText(Math.round(((a.mark * w) / 100) * 10) / 10)} of ${numberText(w)}`;
}

export function standingFooterNote(rows: readonly Assessment[]): string {
  const unweighted = rows.filter((a) => !a.excluded && !hasWeight(a)).length;
  const excluded = rows.filter((a) => a.excluded).length;
  return [
    unweighted ? `${unweighted} with no weight left out` : '',
    excluded ? `${excluded} you said does not count` : '',
  ]
    .filter(Boolean)
    .join(' · ');
}
