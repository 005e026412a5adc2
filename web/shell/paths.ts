// Route paths: the builders every link into a page uses, the unit-code rules of routes, and the
// mapping of old paths onto the current ones.
export { findUnitCode } from '../study/data/unitCode';

export const unitCodePattern = '(?:[A-Za-z]{4}\\d{4}|\\d{5})';
const unitCodeWhole = new RegExp(`^${unitCodePattern}$`);
const unitCodeCapitals = /^(?:[A-Z]{4}\d{4}|\d{5})$/;

/** A unit code in any letter case. */
export function isUnitCode(text: string | null | undefined): text is string {
  return typeof text === 'string' && unitCodeWhole.test(text);
}

/** A unit code written in capitals. */
export function isUnitCodeStrict(text: string | null | undefined): text is string {
  return typeof text === 'string' && unitCodeCapitals.test(text);
}

export const isUnitRouteCode = isUnitCode;

/** A location fragment of the start page, before the app has sent it anywhere. */
export const isStartFragment = (hash: string) => hash === '' || hash === '#' || hash === '#/';

/** A route path without its trailing slashes; the root stays "/". */
export const trimPath = (path: string) => path.replace(/\/+$/, '') || '/';

/** Whether a route path is the base or one of the pages below it. */
export const isAtOrBelow = (path: string, base: string) => path === base || path.startsWith(`${base}/`);

/** The unit a notes-folder path belongs to: its first segment when that is a unit code. */
export function unitCodeOfPath(path: string | null | undefined): string | null {
  const first = (path ?? '').split('/')[0];
  return isUnitCode(first) ? first.toUpperCase() : null;
}

export type WeekInput = number | string | null | undefined;

/** A teaching week, 1 to 13, from a number or its digits; anything else is null. */
export function teachingWeek(value: WeekInput): number | null {
  let n: number;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string' && /^\s*\d+\s*$/.test(value)) n = Number(value);
  else return null;
  return Number.isInteger(n) && n >= 1 && n <= 13 ? n : null;
}

export type SessionStream = 'lecture' | 'tutorial';

export function isSessionStream(value: unknown): value is SessionStream {
  return value === 'lecture' || value === 'tutorial';
}

export const settingsSections = [
  { id: 'connections', label: 'Connections' },
  { id: 'general', label: 'General' },
  { id: 'vessa', label: 'Vessa' },
  { id: 'ai', label: 'AI' },
  { id: 'memory', label: 'Memory' },
  { id: 'privacy', label: 'Privacy' },
  { id: 'help', label: 'Help' },
] as const;

export type SettingsSection = (typeof settingsSections)[number]['id'];
export const defaultSettingsSection: SettingsSection = 'connections';

export function isSettingsSection(value: unknown): value is SettingsSection {
  return settingsSections.some((s) => s.id === value);
}

type QueryValue = string | number | null | undefined;

/** A URL query from pairs in order, leaving out empty values; empty text when none remain. */
export function queryString(pairs: readonly (readonly [string, QueryValue])[]): string {
  const params = new URLSearchParams();
  for (const [key, value] of pairs) {
    if (value === null || value === undefined || value === '') continue;
    params.append(key, String(value));
  }
  const text = params.toString();
  return text ? `?${text}` : '';
}

const upper = (code: string) => code.toUpperCase();

export const paths = {
  today: (query: Record<string, QueryValue> = {}) => `/today${queryString(Object.entries(query))}`,
  calendar: () => '/calendar',
  deadlines: (id?: string | null) => `/deadlines${queryString([['id', id]])}`,
  study: () => '/study',
  studyUnit: (code: string, week?: WeekInput, mode?: string | null) =>
    `/study/${upper(code)}${queryString([
      ['week', teachingWeek(week)],
      ['mode', mode],
    ])}`,
  units: () => '/units',
  unit: (code: string) => `/units/${upper(code)}`,
  unitWeeks: (code: string, week?: WeekInput, stream?: string | null) => {
    const w = teachingWeek(week);
    const base = `/units/${upper(code)}/weeks`;
    return w === null ? base : `${base}/${w}${queryString([['stream', stream]])}`;
  },
  unitAssessments: (code: string, id?: string | null) =>
    `/units/${upper(code)}/assessments${id ? `/${encodeURIComponent(id)}` : ''}`,
  unitFiles: (code: string) => `/units/${upper(code)}/files`,
  unitNotes: (code: string, note?: string | null, week?: WeekInput) =>
    `/units/${upper(code)}/notes${queryString([
      ['note', note],
      ['week', teachingWeek(week)],
    ])}`,
  revise: (unit?: string | null, tab?: string | null) =>
    `/revise${queryString([
      ['unit', unit ? upper(unit) : unit],
      ['tab', tab],
    ])}`,
  brain: (note?: string | null, tab?: string | null) =>
    `/brain${queryString([
      ['tab', tab],
      ['note', note],
    ])}`,
  vessa: (project?: string | null, chat?: string | null) =>
    `/vessa${queryString([
      ['project', project],
      ['chat', chat],
    ])}`,
  settings: (section: string = defaultSettingsSection) => `/settings/${section}`,
};

export const revisePath = (unit?: string | null) => paths.revise(unit);

export type StudyTab = 'home' | 'notes' | 'assignments' | 'exams';

export interface StudyLocation {
  tab?: string | null;
  unit?: string | null;
  week?: WeekInput;
  stream?: string | null;
  workspace?: string | null;
}

/**
 * The path of a study location. The input overrides the current location key by key; the week and
 * stream carry over only when the input names neither a tab nor a unit.
 */
export function studyLocation(input: StudyLocation, current: StudyLocation = {}): string {
  const tab = input.tab || current.tab || 'home';
  const unit = 'unit' in input ? input.unit : current.unit;
  const inherit = !input.tab && !('unit' in input);
  const week = 'week' in input ? input.week : inherit ? current.week : undefined;
  const stream = 'stream' in input ? input.stream : inherit ? current.stream : undefined;
  const workspace = 'workspace' in input ? input.workspace : current.workspace;
  switch (tab) {
    case 'exams':
      return paths.revise(unit);
    case 'notes':
      return unit ? paths.unitWeeks(unit, week, stream) : paths.units();
    case 'assignments': {
      const owner = unit || unitCodeOfPath(workspace);
      return owner ? paths.unitAssessments(owner, workspace) : paths.deadlines();
    }
    default:
      return unit ? paths.unit(unit) : paths.units();
  }
}

export function studyLocationOf(input: StudyLocation): string {
  return studyLocation(input);
}

export interface CurrentClass {
  unit: string;
  week: number;
  stream: SessionStream;
}

export interface LegacyContext {
  currentClass?: CurrentClass | null;
}

/** The target with each pair of the old query whose key the target's own query lacks. */
export function withMissingParams(target: string, old: URLSearchParams): string {
  const at = target.indexOf('?');
  const path = at < 0 ? target : target.slice(0, at);
  const own = new URLSearchParams(at < 0 ? '' : target.slice(at + 1));
  const ownKeys = new Set(own.keys());
  for (const [key, value] of old) if (!ownKeys.has(key)) own.append(key, value);
  const query = own.toString();
  return query ? `${path}?${query}` : path;
}

function without(query: URLSearchParams, keys: readonly string[]): URLSearchParams {
  const rest = new URLSearchParams();
  for (const [key, value] of query) if (!keys.includes(key)) rest.append(key, value);
  return rest;
}

const directMoves: Record<string, string> = {
  '/': '/today',
  '/inbox': '/today',
  '/assignments': '/deadlines',
  '/marks': '/units',
  '/library': '/units',
  '/assistant': '/vessa',
  '/ask': '/vessa',
  '/privacy': '/settings/privacy',
  '/help': '/settings/help',
  '/settings': '/settings/connections',
};

const studyKeys = ['tab', 'unit', 'workspace', 'week', 'stream'] as const;

function studyTabOf(tab: string | null): StudyTab {
  if (tab === 'revise') return 'exams';
  return tab === 'notes' || tab === 'assignments' || tab === 'exams' || tab === 'home' ? tab : 'home';
}

/** The current location of an old path with its query, or null when the path is current. */
export function legacyRedirect(location: string, context: LegacyContext = {}): string | null {
  const at = location.indexOf('?');
  const path = trimPath(at < 0 ? location : location.slice(0, at));
  const query = new URLSearchParams(at < 0 ? '' : location.slice(at + 1));

  const direct = directMoves[path];
  if (direct) return withMissingParams(direct, query);

  if (path === '/study/revise')
    return withMissingParams(paths.revise(query.get('unit')), without(query, ['unit']));

  if (path === '/study') {
    if (!studyKeys.some((k) => query.has(k))) return null;
    const unit = query.get('unit');
    const stream = query.get('stream');
    const target = studyLocation({
      tab: studyTabOf(query.get('tab')),
      unit: isUnitCode(unit) ? unit : null,
      week: teachingWeek(query.get('week')),
      stream: isSessionStream(stream) ? stream : null,
      workspace: query.get('workspace'),
    });
    return withMissingParams(target, without(query, studyKeys));
  }

  if (isAtOrBelow(path, '/lecture')) {
    const unit = query.get('unit');
    const week = teachingWeek(query.get('week'));
    const given = query.get('stream');
    const stream = isSessionStream(given) ? given : 'lecture';
    const rest = without(query, ['unit', 'week', 'stream']);
    const now = context.currentClass;
    let target: string;
    if (isUnitCode(unit)) target = paths.unitWeeks(unit, week, week === null ? null : stream);
    else if (now && isUnitCode(now.unit)) target = paths.unitWeeks(now.unit, now.week, now.stream);
    else target = paths.units();
    return withMissingParams(target, rest);
  }

  if (path.startsWith('/settings/'))
    return isSettingsSection(path.slice('/settings/'.length))
      ? null
      : withMissingParams('/settings/connections', query);

  return null;
}

export function redirectLegacyPath(location: string, context: LegacyContext = {}): string {
  return legacyRedirect(location, context) ?? location;
}
