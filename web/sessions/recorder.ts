// The lecture and meeting recorder of the main window: one press starts a dictation that also
// records audio, writes the transcript note while the student listens, and on Stop files it with
// the recording's length and id, optionally asking Vessa for a summary.
import { createStore, useStore } from '../lib/store';
import { deleteNote, noteExists, readVaultBytes, writeNoteAtomic } from '../notes/writes';
import { runAssistant } from '../assistant/agent/loop';
import { aiAllowedFor } from '../assistant/policy';
import type { AiRuleLine } from '../assistant/agent/prompt';
import type { RecorderView } from '../shell/contracts/sessions';
import type { ClassItem } from '../shell/contracts/studyData';
import { teachingWeekOf } from '../study/terms/terms';
import { currentClassInUnits } from './classNow';
import {
  micBusyText,
  speechErrorText,
  SpeechStartError,
  startDictation,
  type DictationHandle,
  type DictationOptions,
  type Segment,
} from './dictation';
import {
  cleanLine,
  defaultTitle,
  freeNotePath,
  localDate,
  localStamp,
  mergeRecordingNote,
  recordingIdOf,
  recordingNotePath,
  recordingNoteText,
  savedWhere,
  summaryBody,
  summaryPrompt,
  transcriptForSummary,
  withSummary,
  wordCount,
  type RecordingDetails,
  type RecordingKind,
  type TranscriptLine,
} from './recordingNote';
import { readRecordingAudioDays, recordingDelete, recordingSummary } from './recordings';

export type RecorderStatus = 'idle' | 'starting' | 'recording' | 'stopping';

export interface RecorderState {
  status: RecorderStatus;
  id: string | null;
  startedAt: number | null;
  kind: RecordingKind;
  unit: string | null;
  week: number | null;
  title: string;
  notePath: string | null;
  lines: number;
  error: string | null;
  saved: { path: string; where: string; at: number } | null;
  summarising: boolean;
  audioStopped: boolean;
  unsaved: { path: string; text: string; reason: string } | null;
}

export const idleRecorder: RecorderState = {
  status: 'idle',
  id: null,
  startedAt: null,
  kind: 'other',
  unit: null,
  week: null,
  title: '',
  notePath: null,
  lines: 0,
  error: null,
  saved: null,
  summarising: false,
  audioStopped: false,
  unsaved: null,
};

export interface RecorderHost {
  /** Today's timetable classes of a day. */
  classItems(day: Date): readonly ClassItem[];
  units(): readonly string[];
  aiLive(): boolean;
  rules(): AiRuleLine[];
  toast(text: string): void;
}

const noHost: RecorderHost = {
  classItems: () => [],
  units: () => [],
  aiLive: () => false,
  rules: () => [],
  toast: () => {},
};

export interface RecorderServices {
  startDictation(options: DictationOptions): Promise<DictationHandle>;
  now(): number;
  writeNoteAtomic(path: string, text: string): Promise<unknown>;
  noteExists(path: string): Promise<boolean>;
  readVaultBytes(path: string): Promise<Uint8Array | null>;
  deleteNote(path: string): Promise<void>;
  /** The setting `recordingAudioDays`, or null when the settings cannot be read. */
  readAudioDays(): Promise<string | null>;
  recordingDelete(id: string): Promise<void>;
  recordingSummary(id: string): Promise<{ chunks: number; seconds: number } | null>;
  aiAllowedFor(unit: string | null): boolean;
  runAssistant(prompt: string, rules: AiRuleLine[]): Promise<string>;
  teachingWeekOf(date: Date): number | string | null;
  micBusyText(purpose: 'recording'): string | null;
  /** Pause between tries to remove audio the back end still holds. */
  retryMs: number;
}

const defaultServices: RecorderServices = {
  startDictation,
  now: () => Date.now(),
  writeNoteAtomic,
  noteExists,
  readVaultBytes,
  deleteNote,
  readAudioDays: readRecordingAudioDays,
  recordingDelete,
  recordingSummary,
  aiAllowedFor: (unit) => aiAllowedFor(unit),
  runAssistant: async (prompt, rules) => {
    const answer = await runAssistant({
      messages: [{ role: 'user', content: prompt }],
      rules,
      mode: 'quick',
    });
    return answer.text ?? '';
  },
  teachingWeekOf,
  micBusyText,
  retryMs: 750,
};

export const writeEveryMs = 5000;
export const errorClearMs = 12_000;
const shortestKeptS = 15;
const wordsForSummary = 40;
const deleteTries = 4;

export type RecordingPatch = Partial<Pick<RecorderState, 'kind' | 'unit' | 'week' | 'title'>>;

export function autoTitle(kind: RecordingKind, unit: string | null): string {
  if (!unit) return '';
  if (kind === 'lecture') return `${unit} Lecture`;
  if (kind === 'tutorial') return `${unit} Tutorial`;
  return '';
}

interface Recording {
  id: string;
  details: RecordingDetails;
  base: string;
  notePath: string | null;
  keep: boolean;
  press: number;
  t0: number;
  finals: TranscriptLine[];
  partials: Map<string, TranscriptLine>;
  handle: DictationHandle | null;
  timer: ReturnType<typeof setTimeout> | null;
  lastWrite: number;
  autoTitle: boolean;
  cancelled: boolean;
  starting: Promise<void>;
  stopping: Promise<void> | null;
  failure: string | null;
  writeFailure: string | null;
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function createRecorder(overrides: Partial<RecorderServices> = {}) {
  const s: RecorderServices = { ...defaultServices, ...overrides };
  const store = createStore<RecorderState>(idleRecorder);
  let host: RecorderHost = noHost;
  let current: Recording | null = null;
  let queue: Promise<unknown> = Promise.resolve();
  let summary: Promise<void> = Promise.resolve();
  let errorTimer: ReturnType<typeof setTimeout> | null = null;

  const patch = (p: Partial<RecorderState>) => store.set((st) => ({ ...st, ...p }));

  // An error shown while idle goes 12 s after the last change.
  store.subscribe(() => {
    if (errorTimer) clearTimeout(errorTimer);
    errorTimer = null;
    const st = store.get();
    if (st.status === 'idle' && st.error) errorTimer = setTimeout(() => patch({ error: null }), errorClearMs);
  });

  function enqueue<T>(job: () => Promise<T>): Promise<T> {
    const run = queue.then(job, job);
    queue = run.catch(() => {});
    return run;
  }

  function fail(text: string) {
    patch({ error: text });
    host.toast(text);
  }

  /** The note's text, or null when it is gone; throws when it is there but cannot be read. */
  async function readNote(path: string): Promise<string | null> {
    const bytes = await s.readVaultBytes(path);
    if (bytes !== null) return new TextDecoder().decode(bytes);
    if (await s.noteExists(path)) throw new Error('the file is there but cannot be read');
    return null;
  }

  function guess(press: number): RecordingDetails {
    for (const offset of [0, 15 * 60_000, -10 * 60_000]) {
      const at = new Date(press + offset);
      const found = currentClassInUnits(at, host.classItems(at), host.units(), s.teachingWeekOf);
      if (found) {
        const { unit, stream } = found.klass;
        return { kind: stream, unit, week: found.week, title: autoTitle(stream, unit) };
      }
    }
    return { kind: 'other', unit: null, week: null, title: '' };
  }

  function freshText(rec: Recording, durationS: number | null, recording: string | null): string {
    const d = rec.details;
    const started = new Date(rec.t0);
    const lines = [...rec.finals, ...rec.partials.values()].sort((a, b) => a.at - b.at);
    return recordingNoteText({
      ...d,
      title: defaultTitle(d.kind, d.title),
      date: localDate(started),
      started: localStamp(started),
      durationS,
      recording,
      summary: null,
      lines,
    });
  }

  const elapsed = (rec: Recording) => Math.round((s.now() - rec.t0) / 1000);

  /** Writes the current recording's note in turn; answers the failure's reason, or null. */
  function writeNote(rec: Recording, durationS: number | null, recording: string | null) {
    return enqueue(async (): Promise<{ reason: string | null; text: string }> => {
      const fresh = freshText(rec, durationS, recording);
      const path = rec.notePath;
      if (!path) return { reason: null, text: fresh };
      const failed = (reason: string) => {
        rec.writeFailure = reason;
        patch({ error: `The note could not be saved: ${reason}` });
        return { reason, text: fresh };
      };
      let existing: string | null;
      try {
        existing = await readNote(path);
      } catch (e) {
        return failed(`it could not be read first (${messageOf(e)})`);
      }
      try {
        if (existing === null) {
          const moved = await freeNotePath(rec.base, s.noteExists, path, s.now);
          await s.writeNoteAtomic(moved, fresh);
          rec.notePath = moved;
          if (current === rec) patch({ notePath: moved });
          host.toast(`The note was moved or deleted, so the rest is in ${moved}`);
        } else {
          await s.writeNoteAtomic(path, mergeRecordingNote(existing, fresh));
        }
      } catch (e) {
        return failed(messageOf(e));
      }
      if (rec.writeFailure !== null) {
        const shown = `The note could not be saved: ${rec.writeFailure}`;
        rec.writeFailure = null;
        if (store.get().error === shown) patch({ error: null });
      }
      return { reason: null, text: fresh };
    });
  }

  function scheduleWrite(rec: Recording) {
    if (rec.timer) return;
    const delay = Math.max(0, rec.lastWrite + writeEveryMs - s.now());
    rec.timer = setTimeout(() => {
      rec.timer = null;
      if (current !== rec || store.get().status !== 'recording') return;
      rec.lastWrite = s.now();
      void writeNote(rec, elapsed(rec), rec.keep ? rec.id : null);
    }, delay);
  }

  function onSegment(rec: Recording, segment: Segment) {
    if (current !== rec) return;
    const text = cleanLine(segment.text);
    const at = Math.max(0, segment.startedAt - rec.t0) / 1000;
    if (segment.final) {
      rec.partials.delete(segment.id);
      if (text) rec.finals.push({ at, text });
    } else if (text) {
      rec.partials.set(segment.id, { at, text });
    } else {
      rec.partials.delete(segment.id);
    }
    patch({ lines: rec.finals.length });
    if (store.get().status === 'recording') scheduleWrite(rec);
  }

  /**
   * Removes a recording's audio. Right after a stop the back end may still be finishing it and
   * refuse, so a refusal is tried again a few times; answers whether the audio is gone.
   */
  async function deleteAudio(id: string): Promise<boolean> {
    for (let i = 0; i < deleteTries; i++) {
      try {
        await s.recordingDelete(id);
        return true;
      } catch {
        if (i < deleteTries - 1) await new Promise((r) => setTimeout(r, s.retryMs));
      }
    }
    return false;
  }

  function toIdle(rec: Recording, p: Partial<RecorderState> = {}) {
    if (current === rec) current = null;
    store.set({ ...idleRecorder, ...p });
  }

  async function start(details?: RecordingPatch): Promise<void> {
    if (store.get().status !== 'idle') return;
    const busy = s.micBusyText('recording');
    if (busy) {
      fail(busy);
      return;
    }
    const press = s.now();
    let d: RecordingDetails;
    if (details) {
      const kind = details.kind ?? 'other';
      const unit = details.unit?.trim().toUpperCase() || null;
      d = { kind, unit, week: details.week ?? null, title: details.title ?? autoTitle(kind, unit) };
    } else {
      d = guess(press);
    }
    let settle: () => void = () => {};
    const rec: Recording = {
      id: recordingIdOf(new Date(press)),
      details: d,
      base: recordingNotePath({ ...d, started: new Date(press) }),
      notePath: null,
      keep: true,
      press,
      t0: press,
      finals: [],
      partials: new Map(),
      handle: null,
      timer: null,
      lastWrite: press,
      autoTitle: d.title === autoTitle(d.kind, d.unit),
      cancelled: false,
      starting: new Promise<void>((r) => (settle = r)),
      stopping: null,
      failure: null,
      writeFailure: null,
    };
    current = rec;
    store.set({ ...idleRecorder, status: 'starting', id: rec.id, ...d });
    try {
      rec.keep = (await s.readAudioDays()) !== '0';
      if (rec.cancelled) return toIdle(rec);

      try {
        rec.notePath = await enqueue(async () => {
          const path = await freeNotePath(rec.base, s.noteExists, null, s.now);
          await s.writeNoteAtomic(path, freshText(rec, 0, rec.keep ? rec.id : null));
          return path;
        });
      } catch (e) {
        toIdle(rec);
        return fail(`The note could not be made: ${messageOf(e)}`);
      }
      patch({ notePath: rec.notePath });
      if (rec.cancelled) {
        const path = rec.notePath;
        void enqueue(() => s.deleteNote(path).catch(() => {}));
        return toIdle(rec);
      }

      try {
        rec.handle = await s.startDictation({
          locale: 'en-AU',
          record: rec.id,
          keepAudio: rec.keep,
          onSegment: (segment) => onSegment(rec, segment),
          onError: (code) => {
            if (current !== rec) return;
            rec.failure = speechErrorText(code);
            void stopWith(rec, true);
          },
          onAudioStopped: () => {
            if (current !== rec) return;
            patch({ audioStopped: true });
            host.toast('The audio stopped saving. The transcript continues.');
          },
        });
      } catch (e) {
        const path = rec.notePath;
        void enqueue(() => s.deleteNote(path).catch(() => {}));
        toIdle(rec);
        return fail(e instanceof SpeechStartError ? e.message : `Recording could not start: ${messageOf(e)}`);
      }
      if (typeof rec.handle.startedAt === 'number') rec.t0 = rec.handle.startedAt;
      rec.lastWrite = s.now();
      patch({ status: 'recording', startedAt: rec.t0 });
    } finally {
      settle();
    }
  }

  function stopWith(rec: Recording, withSummary: boolean): Promise<void> {
    if (rec.stopping) return rec.stopping;
    rec.stopping = (async () => {
      if (store.get().status === 'starting') {
        rec.cancelled = true;
        await rec.starting;
      }
      if (current !== rec || store.get().status !== 'recording') return;
      patch({ status: 'stopping' });
      if (rec.timer) clearTimeout(rec.timer);
      rec.timer = null;
      await rec.handle?.stop().catch(() => {});
      await file(rec, withSummary);
    })();
    return rec.stopping;
  }

  async function file(rec: Recording, withSummary: boolean): Promise<void> {
    await enqueue(async () => {});
    for (const line of rec.partials.values()) rec.finals.push(line);
    rec.partials.clear();
    rec.finals.sort((a, b) => a.at - b.at);
    const seconds = elapsed(rec);

    let kept = rec.keep;
    let audioSeconds: number | null = null;
    let audioLeft = false;
    let audioDeleted = false;
    if (kept && (await s.readAudioDays()) === '0') {
      audioLeft = !(await deleteAudio(rec.id));
      audioDeleted = true;
      kept = false;
    } else if (kept) {
      const sum = await s.recordingSummary(rec.id);
      if (sum && sum.chunks === 0) kept = false;
      else if (sum) audioSeconds = sum.seconds;
    }

    if (rec.notePath && rec.finals.length === 0 && seconds < shortestKeptS) {
      const path = rec.notePath;
      await enqueue(() => s.deleteNote(path).catch(() => {}));
      if (rec.keep && !audioDeleted) audioLeft = !(await deleteAudio(rec.id));
      // Only say nothing was kept when the audio really went too.
      host.toast(
        audioLeft
          ? 'Nothing was said, so the note was not kept. The audio could not be removed yet.'
          : 'Nothing was said, so nothing was kept.',
      );
      return toIdle(rec, { error: rec.failure });
    }
    if (!rec.notePath) return toIdle(rec, { error: rec.failure });

    const duration = audioSeconds !== null ? Math.round(audioSeconds) : seconds;
    const { reason, text } = await writeNote(rec, duration, kept ? rec.id : null);
    const path = rec.notePath;
    if (reason !== null) {
      const t = `Couldn't save the recording to your notes: ${reason}. It's still on screen until you start another.`;
      toIdle(rec, { unsaved: { path, text, reason }, error: rec.failure ? `${t} ${rec.failure}` : t });
      host.toast(t);
      return;
    }
    const transcript = transcriptForSummary(rec.finals);
    const summarising =
      withSummary &&
      s.aiAllowedFor(rec.details.unit) &&
      host.aiLive() &&
      wordCount(transcript) >= wordsForSummary;
    const where = savedWhere(path);
    toIdle(rec, {
      saved: { path, where, at: s.now() },
      error: rec.failure ?? store.get().error,
      summarising,
    });
    host.toast(rec.failure ? `Saved to ${where}. ${rec.failure}` : `Saved to ${where}`);
    if (summarising) summary = writeSummary(rec.details, path, transcript);
  }

  async function writeSummary(details: RecordingDetails, path: string, transcript: string): Promise<void> {
    const stillSaved = () => store.get().saved?.path === path;
    try {
      const answer = await s.runAssistant(summaryPrompt({ ...details, transcript }), host.rules());
      const body = summaryBody(answer);
      if (body) {
        await enqueue(async () => {
          const text = await readNote(path);
          if (text !== null) await s.writeNoteAtomic(path, withSummary(text, body));
        });
      }
    } catch {
      if (stillSaved()) patch({ error: 'Vessa could not write the summary. The transcript is saved.' });
    } finally {
      if (stillSaved() && store.get().summarising) patch({ summarising: false });
    }
  }

  async function rename(p: RecordingPatch): Promise<void> {
    const rec = current;
    if (!rec || store.get().status !== 'recording') return;
    const was = rec.details;
    const next: RecordingDetails = {
      kind: p.kind ?? was.kind,
      unit: 'unit' in p ? p.unit?.trim().toUpperCase() || null : was.unit,
      week: 'week' in p ? (p.week ?? null) : was.week,
      title: was.title,
    };
    const classKind = next.kind === 'lecture' || next.kind === 'tutorial';
    if (p.unit && !('week' in p) && next.week === null && classKind) {
      const week = s.teachingWeekOf(new Date(s.now()));
      if (typeof week === 'number') next.week = week;
    }
    if (p.title === undefined) {
      if (rec.autoTitle) next.title = autoTitle(next.kind, next.unit);
    } else {
      next.title = p.title;
      rec.autoTitle = p.title === autoTitle(next.kind, next.unit);
    }
    rec.details = next;
    patch({ kind: next.kind, unit: next.unit, week: next.week, title: next.title });

    const base = recordingNotePath({ ...next, started: new Date(rec.press) });
    if (base !== rec.base) {
      rec.base = base;
      await enqueue(async () => {
        const from = rec.notePath;
        if (!from || from === base) return;
        try {
          const to = await freeNotePath(base, s.noteExists, null, s.now);
          if (to === from) return;
          const fresh = freshText(rec, elapsed(rec), rec.keep ? rec.id : null);
          const existing = await readNote(from).catch(() => null);
          await s.writeNoteAtomic(
            to,
            existing !== null ? mergeRecordingNote(existing, fresh, { heading: true }) : fresh,
          );
          rec.notePath = to;
          if (current === rec) patch({ notePath: to });
          if (existing !== null) await s.deleteNote(from).catch(() => {});
        } catch (e) {
          patch({ error: `The note could not be moved: ${messageOf(e)}` });
        }
      });
    }
    if (current === rec && store.get().status === 'recording') {
      rec.lastWrite = s.now();
      await writeNote(rec, elapsed(rec), rec.keep ? rec.id : null);
    }
  }

  async function retrySave(): Promise<void> {
    const st = store.get();
    if (st.status !== 'idle' || !st.unsaved) return;
    const { path, text } = st.unsaved;
    const failed = (reason: string) => {
      const t = `Couldn't save the recording to your notes: ${reason}. It's still on screen until you start another.`;
      patch({ unsaved: { path, text, reason }, error: t });
      host.toast(t);
    };
    let existing: string | null;
    try {
      existing = await readNote(path);
    } catch (e) {
      return failed(`it could not be read first (${messageOf(e)})`);
    }
    try {
      await s.writeNoteAtomic(path, existing !== null ? mergeRecordingNote(existing, text) : text);
    } catch (e) {
      return failed(messageOf(e));
    }
    const where = savedWhere(path);
    patch({ unsaved: null, error: null, saved: { path, where, at: s.now() } });
    host.toast(`Saved to ${where}`);
  }

  return {
    getState: store.get,
    subscribe: store.subscribe,
    store,
    start,
    stop: () => (current ? stopWith(current, true) : Promise.resolve()),
    stopForExit: () => (current ? stopWith(current, false) : Promise.resolve()),
    rename,
    retrySave,
    attach(next: RecorderHost): () => void {
      host = next;
      return () => {
        if (host === next) host = noHost;
      };
    },
    async settled(): Promise<void> {
      await queue;
      await summary;
      await queue;
    },
  };
}

export type Recorder = ReturnType<typeof createRecorder>;

export const recorderStore: Recorder = createRecorder();

/** Records the class now on from a press outside the pill, set to its unit and this teaching week. */
export function startCapture(
  unit: string,
  stream: 'lecture' | 'tutorial',
  recorder: Recorder = recorderStore,
  weekOf: (date: Date) => number | string | null = teachingWeekOf,
): Promise<void> {
  const week = weekOf(new Date());
  return recorder.start({ kind: stream, unit, week: typeof week === 'number' ? week : null });
}

export function useRecorder(recorder: Recorder = recorderStore) {
  const state = useStore(recorder.store);
  return {
    ...state,
    start: recorder.start,
    stop: recorder.stop,
    rename: recorder.rename,
    retrySave: recorder.retrySave,
  };
}

/** The recorder as a host outside the sessions' pages sees and drives it. */
export function useRecorderView(recorder: Recorder = recorderStore): RecorderView {
  const s = useStore(recorder.store);
  return {
    status: s.status,
    title: s.title,
    unit: s.unit,
    kind: s.kind,
    startedAt: s.startedAt,
    saved: s.saved ? { where: s.saved.where, at: s.saved.at } : null,
    error: s.error,
    start: () => recorder.start(),
    stop: () => recorder.stop(),
  };
}

export function recordingNoteInProgress(
  state: RecorderState = recorderStore.getState(),
): { path: string; summarising: boolean } | null {
  if (state.status !== 'idle') return state.notePath ? { path: state.notePath, summarising: false } : null;
  if (state.saved && state.summarising) return { path: state.saved.path, summarising: true };
  return null;
}

export function useRecordingNoteInProgress() {
  return recordingNoteInProgress(useStore(recorderStore.store));
}

export function recordingNoteBusyMessage(
  path: string,
  current: { path: string; summarising: boolean } | null = recordingNoteInProgress(),
): string | null {
  if (!current || current.path !== path) return null;
  return current.summarising
    ? 'Vessa is still writing its summary.'
    : 'Vessa is still writing this recording. Stop it first.';
}

/** The recording note still being written or summarised, with its sentence, for the notes library. */
export function useRecordingNoteBusy(): { path: string; text: string } | null {
  const current = useRecordingNoteInProgress();
  const text = current ? recordingNoteBusyMessage(current.path, current) : null;
  return current && text ? { path: current.path, text } : null;
}
