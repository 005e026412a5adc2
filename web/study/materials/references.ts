// References kept from web pages: which unit a new one is filed under, the two citation styles,
// what a citation still lacks, the assistant's gap filling and the unit's references note.
import { newItemId } from '../assessments/assessments';
import { monthNames } from '../terms/dates';
import { isUnitCode } from '../data/unitCode';
import { readLocal, writeLocal } from '../../lib/storage';

export type ReferenceStyle = 'apa' | 'aglc';

export const referenceStyles: readonly { id: ReferenceStyle; label: string }[] = [
  { id: 'apa', label: 'APA 7' },
  { id: 'aglc', label: 'AGLC 4' },
];

export const referenceStyleLabels: Record<ReferenceStyle, string> = { apa: 'APA 7', aglc: 'AGLC 4' };

export function normaliseReferenceStyle(value: unknown): ReferenceStyle {
  return typeof value === 'string' && value.trim().toLowerCase() === 'aglc' ? 'aglc' : 'apa';
}

export const referencesStoreKey = 'lumora-vessa-references';

export type ReferenceField = 'author' | 'title' | 'published';
export const referenceFields: readonly ReferenceField[] = ['author', 'title', 'published'];

export interface Reference {
  id: string;
  url: string;
  title: string;
  site: string;
  author: string;
  published: string;
  /** Milliseconds since the epoch when it was kept. */
  at: number;
  unit: string | null;
  session: string | null;
  note: string;
  filled?: ReferenceField[];
}

/** What a page said about itself, as the link reader answers it. */
export interface ReferencePage {
  url: string;
  title?: string | null;
  site?: string | null;
  author?: string | null;
  published?: string | null;
}

export type TargetSource = 'page' | 'now' | 'next' | 'asked' | 'chosen' | 'none';

export interface ReferenceTarget {
  unit: string | null;
  session: string | null;
  source: TargetSource;
}

export const emptyTarget: ReferenceTarget = { unit: null, session: null, source: 'none' };

/** A target the student picked (or named in a question), with when and on which page. */
export interface ChosenTarget {
  unit: string | null;
  session: string | null;
  source?: 'chosen' | 'asked';
  at: number;
  path?: string | null;
}

// ---- Which unit ----

function decodePiece(piece: string): string {
  try {
    return decodeURIComponent(piece);
  } catch {
    return piece;
  }
}

export function unitCodeInUrl(path: string | null | undefined): string | null {
  if (!path) return null;
  for (const piece of path.split(/[/?#]/)) {
    const decoded = decodePiece(piece);
    if (isUnitCode(decoded)) return decoded.toUpperCase();
  }
  return null;
}

export function referenceTarget({
  chosen,
  path,
  nowUnit,
  nowTitle,
  nextUnit,
  nextTitle,
}: {
  chosen?: ChosenTarget | null;
  path?: string | null;
  nowUnit?: string | null;
  nowTitle?: string | null;
  nextUnit?: string | null;
  nextTitle?: string | null;
}): ReferenceTarget {
  if (chosen) return { unit: chosen.unit, session: chosen.session, source: chosen.source ?? 'chosen' };
  const onPage = unitCodeInUrl(path);
  if (onPage) return { unit: onPage, session: null, source: 'page' };
  if (nowUnit) return { unit: nowUnit, session: nowTitle ?? null, source: 'now' };
  if (nextUnit) return { unit: nextUnit, session: nextTitle ?? null, source: 'next' };
  return { ...emptyTarget };
}

const freshFor = 10_800_000;

export function isTargetFresh(
  chosen: ChosenTarget | null | undefined,
  path: string | null | undefined,
  now: number,
): boolean {
  if (!chosen || now - chosen.at > freshFor) return false;
  const open = unitCodeInUrl(path);
  return !open || open === unitCodeInUrl(chosen.path) || open === chosen.unit;
}

const codeInText = /\b([A-Za-z]{4})[ -]?(\d{4})\b|(?<![\p{L}\p{N}])(\d{5})(?![\p{L}\p{N}])/gu;

const commonWords = new Set(
  (
    'advanced applied introduction introductory principles foundations fundamentals special topics studies ' +
    'study project research practice professional contemporary issues methods theory senior junior intermediate ' +
    'general semester major minor honours capstone science sciences health systems management development'
  ).split(' '),
);

function significantStems(name: string): string[] {
  const words = name.toLowerCase().match(/\p{L}+/gu) ?? [];
  return words
    .filter((w) => w.length >= 5 && !commonWords.has(w))
    .map((w) => (w.length >= 8 ? w.slice(0, -2) : w.replace(/e$/, '')));
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The unit a free text is about: a unit code it names, else a distinctive word of a unit's name. */
export function unitsInText(
  text: string,
  units: readonly { code: string; name: string }[],
  fallback: string | null,
): { unit: string | null; named: boolean } {
  const mine = new Set(units.map((u) => u.code.toUpperCase()));
  const codes = new Set<string>();
  for (const m of text.matchAll(codeInText)) {
    const code = (m[3] ?? `${m[1]}${m[2]}`).toUpperCase();
    if (mine.has(code)) codes.add(code);
  }
  if (codes.size === 1) return { unit: [...codes][0], named: true };
  if (codes.size > 1) return { unit: null, named: true };

  const lower = text.toLowerCase();
  const named = units.filter((u) =>
    significantStems(u.name).some((stem) =>
      new RegExp(`(?<!\\p{L})${escapeRegExp(stem)}\\p{L}{0,5}(?!\\p{L})`, 'u').test(lower),
    ),
  );
  if (named.length === 1) return { unit: named[0].code, named: true };
  if (named.length > 1) {
    return {
      unit: fallback !== null && named.some((u) => u.code === fallback) ? fallback : null,
      named: true,
    };
  }
  return { unit: fallback, named: false };
}

export function targetLabel(target: ReferenceTarget): string {
  if (!target.unit) return 'No unit';
  return target.session ? `${target.unit}, ${target.session}` : target.unit;
}

const sourceTexts: Record<TargetSource, string | null> = {
  page: 'From the page you have open',
  now: 'On now in your timetable',
  next: 'From your timetable',
  asked: 'From your last question',
  chosen: null,
  none: 'Nothing filed against a unit until you pick one',
};

export function targetSourceText(target: ReferenceTarget): string | null {
  return sourceTexts[target.source];
}

// ---- The record ----

const trimmed = (value: string | null | undefined) => (typeof value === 'string' ? value.trim() : '');

export function newReference(
  page: ReferencePage,
  target: ReferenceTarget,
  now: number = Date.now(),
): Reference {
  return {
    id: newItemId('r', now),
    url: page.url,
    title: trimmed(page.title),
    site: trimmed(page.site),
    author: trimmed(page.author),
    published: trimmed(page.published),
    at: now,
    unit: target.unit,
    session: target.session,
    note: '',
  };
}

export interface PublishedDate {
  year: number;
  month: number | null;
  day: number | null;
}

/** The date a page gave, when it is an ISO-like date; a written-out date counts as missing. */
export function readPublished(text: string | null | undefined): PublishedDate | null {
  const m = /^(\d{4})(?:-(\d{2})(?:-(\d{2}))?)?(?:[T\s][\s\S]*)?$/.exec(trimmed(text));
  if (!m) return null;
  const year = Number(m[1]);
  const month = m[2] === undefined ? null : Number(m[2]);
  const day = m[3] === undefined ? null : Number(m[3]);
  if (year < 1000 || year > 3000) return null;
  if (month !== null && (month < 1 || month > 12)) return null;
  if (day !== null && (day < 1 || day > 31)) return null;
  return { year, month, day };
}

export function missingReferenceFields(reference: Reference): ReferenceField[] {
  const missing: ReferenceField[] = [];
  if (!reference.author.trim()) missing.push('author');
  if (!reference.title.trim()) missing.push('title');
  if (readPublished(reference.published) === null) missing.push('published');
  return missing;
}

// ---- Citations ----

const sydneyParts = new Intl.DateTimeFormat('en-AU', {
  timeZone: 'Australia/Sydney',
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
});

/** "5 March 2024", in Sydney time, of a moment in milliseconds. */
function keptDay(at: number): string {
  const parts = Object.fromEntries(sydneyParts.formatToParts(new Date(at)).map((p) => [p.type, p.value]));
  return `${Number(parts.day)} ${monthNames[Number(parts.month) - 1]} ${parts.year}`;
}

const tidy = (text: string) => `${text.trim().replace(/[.\s]+$/, '')}.`;

function apaDate(d: PublishedDate | null): string {
  if (!d) return 'n.d.';
  if (d.month === null) return `${d.year}`;
  if (d.day === null) return `${d.year}, ${monthNames[d.month - 1]}`;
  return `${d.year}, ${monthNames[d.month - 1]} ${d.day}`;
}

function aglcDate(d: PublishedDate | null): string {
  if (!d) return 'n d';
  if (d.month === null) return `${d.year}`;
  if (d.day === null) return `${monthNames[d.month - 1]} ${d.year}`;
  return `${d.day} ${monthNames[d.month - 1]} ${d.year}`;
}

export function formatReference(reference: Reference, style: ReferenceStyle): string {
  const date = readPublished(reference.published);
  const author = reference.author.trim();
  const title = reference.title.trim() || '[No title]';
  if (style === 'aglc') {
    return `${author ? `${author}, ` : ''}'${title}' (Web Page, ${aglcDate(date)}) <${reference.url}>.`;
  }
  const site = reference.site.trim();
  const sitePart = site && site.toLowerCase() !== author.toLowerCase() ? ` ${site}.` : '';
  const retrieved = date ? '' : ` Retrieved ${keptDay(reference.at)}, from`;
  if (author)
    return `${tidy(author)} (${apaDate(date)}). ${tidy(title)}${sitePart}${retrieved} ${reference.url}`;
  return `${tidy(title)} (${apaDate(date)}).${sitePart}${retrieved} ${reference.url}`;
}

// ---- The references note ----

export function referencesNotePath(folder?: string | null): string {
  return folder ? `${folder}/References.md` : 'References.md';
}

const titleOrUrl = (r: Reference) => r.title.trim() || r.url;

export function referencesNote(
  unit: string | null,
  references: readonly Reference[],
  style: ReferenceStyle,
  now: Date = new Date(),
): string {
  const label = referenceStyleLabels[style];
  const lines = [
    '---',
    `tags: [references, tavelo${unit ? `, ${unit.toLowerCase()}` : ''}]`,
    `style: ${label}`,
    `updated: ${now.toISOString()}`,
    ...(unit ? [`unit: ${unit}`] : []),
    '---',
    '',
    `# References${unit ? ` for ${unit}` : ''}`,
    '',
    `${label}, formatted from what each page said about itself.`,
    '',
  ];
  if (references.length === 0) {
    lines.push('No references kept yet.', '');
    return lines.join('\n');
  }
  for (const r of references) {
    lines.push(`- ${formatReference(r, style)}`);
    if (r.note.trim()) lines.push(`  - ${r.note.trim()}`);
  }
  lines.push('');

  const missing = references
    .map((r) => [r, missingReferenceFields(r)] as const)
    .filter(([, m]) => m.length > 0);
  if (missing.length) {
    lines.push(
      '## Still missing',
      '',
      'These pages did not say everything a citation needs. Check them before you submit.',
      '',
      ...missing.map(([r, m]) => `- ${m.join(', ')}: ${titleOrUrl(r)}`),
      '',
    );
  }
  const filled = references.filter((r) => r.filled && r.filled.length > 0);
  if (filled.length) {
    lines.push(
      '## Filled by Vessa',
      '',
      'Vessa suggested these fields because the page did not give them. They are not checked facts.',
      '',
      ...filled.map((r) => `- ${r.filled!.join(', ')}: ${titleOrUrl(r)}`),
      '',
    );
  }
  return lines.join('\n');
}

// ---- Filling gaps with the assistant ----

export function fillReferencesPrompt(references: readonly Reference[]): string {
  const entries: string[] = [];
  let n = 0;
  for (const r of references) {
    const missing = missingReferenceFields(r);
    if (missing.length === 0) continue;
    entries.push(`${++n}. id: ${r.id}`, `   link: ${r.url}`);
    if (r.title.trim()) entries.push(`   title: ${r.title}`);
    if (r.site.trim()) entries.push(`   site: ${r.site}`);
    entries.push(`   missing: ${missing.join(', ')}`);
  }
  if (n === 0) return '';
  return [
    'These references are missing fields a citation needs. Fill only the fields listed as missing.',
    '',
    ...entries,
    '',
    'Answer with JSON only, as an array of {"id": "...", "author": "...", "title": "...", "published": "YYYY-MM-DD"}.',
    'Leave a field out entirely when you do not know it. Do not guess an author from the site name.',
    'Do not add any other text.',
  ].join('\n');
}

/** Merges the assistant's answer: it may fill empty fields, never replace what a page said. */
export function applyFilledFields(references: readonly Reference[], reply: string): Reference[] {
  const start = reply.indexOf('[');
  const end = reply.lastIndexOf(']');
  if (start < 0 || end < start) return [...references];
  let answer: unknown;
  try {
    answer = JSON.parse(reply.slice(start, end + 1));
  } catch {
    return [...references];
  }
  if (!Array.isArray(answer)) return [...references];

  const byId = new Map(references.map((r) => [r.id, { ...r }]));
  for (const item of answer) {
    if (!item || typeof item !== 'object') continue;
    const fields = item as Record<string, unknown>;
    if (typeof fields.id !== 'string' || !fields.id) continue;
    const r = byId.get(fields.id);
    if (!r) continue;
    for (const field of referenceFields) {
      const value = typeof fields[field] === 'string' ? (fields[field] as string).trim() : '';
      if (!value || r[field].trim()) continue;
      if (field === 'published' && readPublished(value) === null) continue;
      r[field] = value;
      const filled = r.filled ?? [];
      if (!filled.includes(field)) r.filled = [...filled, field];
    }
  }
  return references.map((r) => byId.get(r.id) ?? r);
}

// ---- Lists ----

export function referencesOfUnit(all: readonly Reference[], unit: string | null): Reference[] {
  return all.filter((r) => r.unit === unit);
}

export function moveReferences(
  all: readonly Reference[],
  unit: string | null,
  id: string,
  by: number,
): Reference[] {
  const own = referencesOfUnit(all, unit);
  const from = own.findIndex((r) => r.id === id);
  const to = from + by;
  if (from < 0 || by === 0 || to < 0 || to >= own.length) return [...all];
  const [moved] = own.splice(from, 1);
  own.splice(to, 0, moved);
  return [...all.filter((r) => r.unit !== unit), ...own];
}

export function referenceKeptText(reference: Reference): string {
  const site = reference.site.trim();
  return site ? `${site}, kept ${keptDay(reference.at)}` : `Kept ${keptDay(reference.at)}`;
}

// ---- The reference desk in local storage ----

const text = (v: unknown) => (typeof v === 'string' ? v : '');
const textOrNull = (v: unknown) => (typeof v === 'string' ? v : null);

/** The saved references; entries that cannot be told apart are dropped, the rest made whole. */
export function readReferenceDesk(now = Date.now()): Reference[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readLocal(referencesStoreKey) ?? '[]');
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const out: Reference[] = [];
  for (const raw of parsed as unknown[]) {
    if (!raw || typeof raw !== 'object') continue;
    const r = raw as Record<string, unknown>;
    if (typeof r.id !== 'string' || typeof r.url !== 'string') continue;
    const reference: Reference = {
      id: r.id,
      url: r.url,
      title: text(r.title),
      site: text(r.site),
      author: text(r.author),
      published: text(r.published),
      at: typeof r.at === 'number' && Number.isFinite(r.at) ? r.at : now,
      unit: textOrNull(r.unit),
      session: textOrNull(r.session),
      note: text(r.note),
    };
    if (Array.isArray(r.filled))
      reference.filled = referenceFields.filter((f) => (r.filled as unknown[]).includes(f));
    out.push(reference);
  }
  return out;
}

export function saveReferenceDesk(references: readonly Reference[]): void {
  writeLocal(referencesStoreKey, JSON.stringify(references));
}
