// The sample values the films show: a made-up student's units, term, platform host and expiry.
import { canvasHosts } from '../../platform/canvasHosts';
import { monthShort } from '../../study/terms/dates';
import { defaultUniversity } from '../../study/terms/universities';

export interface WalkthroughContext {
  units: readonly string[];
  host: string;
  term: string;
  exp: Date;
  expText: string;
}

export interface WalkthroughValues {
  canvasHost?: string | null;
  units?: readonly string[] | null;
  term?: string | null;
}

export const defaultUnits = ['KOLV3412', 'KOLV3957', 'MERQ3261', 'MERQ3705', 'MERQ3248', 'KOLV3416'] as const;
export const defaultTerm = 'Semester 2, 2026';

const unitPattern = /^[A-Za-z0-9]{1,12}$/;
const hostPattern = /^[A-Za-z0-9.-]+$/;
const termPattern = /^[A-Za-z0-9 ,]{1,24}$/;

/** The default university's learning-platform host, from the university table. */
export function defaultCanvasHost(): string {
  return defaultUniversity().canvasHost ?? canvasHosts[0].host;
}

/** "1 May 2027": the day without a leading zero, the short month and the year. */
export function expiryText(date: Date): string {
  return `${date.getDate()} ${monthShort[date.getMonth()]} ${date.getFullYear()}`;
}

/** The host's values where each passes its check, else the defaults, one by one. */
export function walkthroughContext(
  values: WalkthroughValues = {},
  today: Date = new Date(),
): WalkthroughContext {
  const given = values.units ?? [];
  const units =
    given.length >= 6 && given.slice(0, 6).every((u) => typeof u === 'string' && unitPattern.test(u))
      ? given.slice(0, 6).map(String)
      : [...defaultUnits];
  const host =
    typeof values.canvasHost === 'string' && hostPattern.test(values.canvasHost)
      ? values.canvasHost
      : defaultCanvasHost();
  const term = typeof values.term === 'string' && termPattern.test(values.term) ? values.term : defaultTerm;
  const exp = new Date(today.getFullYear(), today.getMonth(), today.getDate() + 90);
  return { units, host, term, exp, expText: expiryText(exp) };
}
