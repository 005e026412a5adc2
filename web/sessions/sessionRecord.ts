// The record of one class (a lecture or tutorial of one teaching week) as the app keeps it, the
// files it is mirrored into once filed, and the words every session screen shares.
import type { SessionStream } from '../shell/paths';

export type { SessionStream };

export interface FileRef {
  name: string;
  path: string;
}

export type GeneratedKind = 'clean' | 'summary' | 'flashcards' | 'practice' | 'missed';
export const generatedKindOrder: readonly GeneratedKind[] = [
  'clean',
  'summary',
  'flashcards',
  'practice',
  'missed',
];

export interface MadeFrom {
  document?: string;
  notes: boolean;
  transcript: boolean;
  leftOut?: string;
}

export interface GeneratedText {
  file: string;
  text: string;
  at: number;
  path: string | null;
  from?: MadeFrom;
  previous?: string;
  unfiled?: string;
}

export interface StudySession {
  unit: string;
  week: number;
  kind: SessionStream;
  sessionPath: string | null;
  updatedAt: number | null;
  notes: string;
  transcript: string;
  /** The transcript as typed and dictated since it was last kept; never written to a file. */
  transcriptDraft: string | null;
  slides: FileRef | null;
  generated: Partial<Record<GeneratedKind, GeneratedText>>;
  questions: FileRef | null;
  attempt: string;
  solution: string;
  review: string;
  solutionFile: FileRef | null;
  flagged: boolean;
}

export type SessionMap = Record<string, StudySession>;

export const sessionsKey = 'lumora-notes';
export const sessionFlushDelay = 1500;
export const teachingWeeks: readonly number[] = Array.from({ length: 13 }, (_, i) => i + 1);

export const sessionKey = (unit: string, stream: SessionStream, week: number) => `${unit}|${stream}|${week}`;
export const weekLabel = (week: number) => `Week ${String(week).padStart(2, '0')}`;
export const wordsOf = (text: string) => (text.match(/\S+/g) ?? []).length;

export function emptySession(unit: string, kind: SessionStream, week: number): StudySession {
  return {
    unit,
    week,
    kind,
    sessionPath: null,
    updatedAt: null,
    notes: '',
    transcript: '',
    transcriptDraft: null,
    slides: null,
    generated: {},
    questions: null,
    attempt: '',
    solution: '',
    review: '',
    solutionFile: null,
    flagged: false,
  };
}

const blank = (s: string | undefined) => !s || s.trim() === '';

export function sessionHasWork(s: StudySession | null | undefined): boolean {
  if (!s) return false;
  if (s.kind === 'lecture')
    return !blank(s.notes) || !blank(s.transcript) || Object.keys(s.generated).length > 0;
  return !blank(s.attempt) || !blank(s.solution) || !blank(s.review) || s.flagged;
}

export function weeksWithWork(store: SessionMap, unit: string, stream: SessionStream): number[] {
  return teachingWeeks.filter((w) => sessionHasWork(store[sessionKey(unit, stream, w)]));
}

interface SessionFileSpec {
  file: string;
  field: 'notes' | 'transcript' | 'attempt' | 'solution' | 'review';
  placeholder: string;
}

/** The files of each stream with the record field each mirrors (titles are written at creation). */
export const sessionFiles: Record<SessionStream, readonly SessionFileSpec[]> = {
  lecture: [
    {
      file: 'notes.md',
      field: 'notes',
      placeholder: 'Your notes. Nothing in this file is ever rewritten by the app.',
    },
    { file: 'transcript.md', field: 'transcript', placeholder: 'Nothing recorded yet.' },
  ],
  tutorial: [
    {
      file: 'attempt.md',
      field: 'attempt',
      placeholder: 'Work the questions here before you look at the solution.',
    },
    { file: 'solution.md', field: 'solution', placeholder: 'Paste the released solution here.' },
    {
      file: 'review.md',
      field: 'review',
      placeholder:
        'What you got wrong and why. Tutorial questions are what exams reuse, so this feeds Exams.',
    },
  ],
};

export interface SessionFileBody {
  file: string;
  body: string;
  placeholder: string;
}

export function sessionFileBodies(s: StudySession): SessionFileBody[] {
  return sessionFiles[s.kind].map((f) => ({ file: f.file, body: s[f.field], placeholder: f.placeholder }));
}

/** The files of `after` that a flush writes, compared with the record before the unflushed patches. */
export function changedSessionFiles(before: StudySession | null, after: StudySession): SessionFileBody[] {
  const files = sessionFileBodies(after);
  if (!before || before.kind !== after.kind) return files;
  const old = new Map(sessionFileBodies(before).map((f) => [f.file, f.body]));
  const justFiled = !before.sessionPath && !!after.sessionPath;
  return files.filter((f) => f.body !== old.get(f.file) || (justFiled && !blank(f.body)));
}

/** The revise flag to write to review.md: true, false, or null for no change. */
export function reviseFlagChange(before: StudySession | null, after: StudySession): boolean | null {
  if (after.kind !== 'tutorial') return null;
  const was = before?.kind === 'tutorial' ? before.flagged : false;
  if (after.flagged !== was) return after.flagged;
  const justFiled = !before?.sessionPath && !!after.sessionPath;
  return justFiled && after.flagged ? true : null;
}

const isRef = (v: unknown): v is FileRef =>
  !!v &&
  typeof v === 'object' &&
  typeof (v as FileRef).name === 'string' &&
  typeof (v as FileRef).path === 'string';

/** Keeps only records the screens can trust; each is laid over its empty form. */
export function parseSessions(raw: string | null): SessionMap {
  if (!raw) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  const out: SessionMap = {};
  for (const [key, v] of Object.entries(parsed as Record<string, unknown>)) {
    if (!v || typeof v !== 'object') continue;
    const r = v as Record<string, unknown>;
    if ((r.kind !== 'lecture' && r.kind !== 'tutorial') || typeof r.unit !== 'string') continue;
    if (typeof r.week !== 'number' || !Number.isFinite(r.week)) continue;
    const base = emptySession(r.unit, r.kind, r.week);
    const s: StudySession = { ...base };
    for (const f of ['notes', 'transcript', 'attempt', 'solution', 'review'] as const) {
      if (typeof r[f] === 'string') s[f] = r[f];
    }
    for (const f of ['slides', 'questions', 'solutionFile'] as const) s[f] = isRef(r[f]) ? r[f] : null;
    s.transcriptDraft = typeof r.transcriptDraft === 'string' ? r.transcriptDraft : null;
    s.sessionPath = typeof r.sessionPath === 'string' ? r.sessionPath : null;
    s.updatedAt = typeof r.updatedAt === 'number' ? r.updatedAt : null;
    s.flagged = r.flagged === true;
    if (s.kind === 'lecture' && r.generated && typeof r.generated === 'object') {
      for (const k of generatedKindOrder) {
        const g = (r.generated as Record<string, unknown>)[k] as GeneratedText | undefined;
        if (g && typeof g === 'object' && typeof g.text === 'string' && typeof g.file === 'string')
          s.generated[k] = g;
      }
    }
    out[key] = s;
  }
  return out;
}
