// The study data every page reads, as one store per window: the platform's units and assessments
// merged with the student's edits and own items, the live connection state and the timetable,
// changed only through the named operations below.

import { isDesktopApp } from '../../bridge';
import { createStore, type Store } from '../../lib/store';
import { remember } from '../../lib/memo';
import type { AssessmentStatus, UnitColour } from '../../ui';
import {
  isKind,
  newItemId,
  patchOverride,
  statusLockText,
  type Assessment,
  type AssessmentOverride,
  type ManualRecord,
  type NotMine,
  type OverridePatch,
  type PastResult,
} from '../assessments/assessments';
import type { CanvasAssessment } from '../../platform/canvasSync';
import { mergeStudyData, type Merged, type Unit } from './studyMerge';
import type { VaultSummary } from '../../shell/contracts/notes';
import type { StudyServices } from '../../shell/contracts/studyData';
import {
  loadManual,
  loadNotMine,
  loadOverrides,
  loadPast,
  loadStatuses,
  loadTimetable,
  saveOverrides,
  storageKeys,
  writeJson,
} from './studyStorage';
import type { Timetable } from '../timetable/timetable';
import { createStudySync, storeTimetable } from './studySync';

export interface LiveState {
  state: 'syncing' | 'empty' | 'live' | 'error';
  desktop: boolean;
  canvasConfigured: boolean;
  ai: boolean;
  models: { quick: string | null; deep: string | null } | null;
  vault: VaultSummary | null;
  me: { name: string } | null;
  syncedAt: Date | null;
  error: string | null;
  timetableError: string | null;
}

export interface AppData {
  today: Date;
  units: Unit[];
  assessments: Assessment[];
  notForMe: Assessment[];
  notMine: NotMine;
  statusLock(id: string): string | null;
  outlineRules: never[];
  live: LiveState;
  timetable: Timetable | null;
  suggestions: Record<string, string>;
  captures: unknown[];
  cleaned: boolean;
  toastMessage: string | null;
  past: PastResult[];
  unitTone: Record<string, UnitColour>;
}

export type NewAssessment = Omit<ManualRecord, 'id'>;
export type NewPastResult = Omit<PastResult, 'id'>;

export interface AppDataActions {
  setNotForMe(id: string, hidden: boolean): void;
  setStreams(unit: string, codes: string[] | null): void;
  setStatus(id: string, status: AssessmentStatus): void;
  setMark(id: string, percent: number | null): void;
  overrideAssessment(id: string, patch: OverridePatch): void;
  overrideAssessments(patches: Record<string, OverridePatch>): void;
  resetOverrides(id: string): void;
  addAssessment(record: NewAssessment): string;
  editAssessment(id: string, record: NewAssessment): void;
  removeAssessment(id: string): void;
  addPast(results: NewPastResult[]): void;
  editPast(id: string, result: NewPastResult): void;
  removePast(id: string): void;
  decideSuggestion(id: string, decision: string): void;
  addCapture(capture: unknown): void;
  setCleaned(cleaned: boolean): void;
  setTimetable(timetable: Timetable | null): void;
  subscribeTimetable(address: string, label?: string): Promise<Timetable>;
  refresh(): Promise<void>;
  toast(text: string): void;
}

export type ZazValue = AppData & AppDataActions;

export const toastMs = 2600;

/** What the store holds; everything the pages read is drawn from it by `view`. */
export interface StudyState {
  platformUnits: Unit[];
  platform: CanvasAssessment[];
  overrides: Record<string, AssessmentOverride>;
  statuses: Record<string, AssessmentStatus>;
  manual: ManualRecord[];
  past: PastResult[];
  notMine: NotMine;
  timetable: Timetable | null;
  live: LiveState;
  today: Date;
  suggestions: Record<string, string>;
  captures: unknown[];
  cleaned: boolean;
  toastMessage: string | null;
}

function initialLive(): LiveState {
  const desktop = isDesktopApp();
  return {
    state: desktop ? 'syncing' : 'empty',
    desktop,
    canvasConfigured: false,
    ai: false,
    models: null,
    vault: null,
    me: null,
    syncedAt: null,
    error: null,
    timetableError: null,
  };
}

/** The student's records as storage holds them, before any sync. */
export function loadStudyState(): StudyState {
  return {
    platformUnits: [],
    platform: [],
    overrides: loadOverrides(),
    statuses: loadStatuses(),
    manual: loadManual(),
    past: loadPast(),
    notMine: loadNotMine(),
    timetable: loadTimetable(),
    live: initialLive(),
    today: new Date(),
    suggestions: {},
    captures: [],
    cleaned: false,
    toastMessage: null,
  };
}

/** A patch applied to the student's own item: only its record's fields, each checked. */
export function manualPatch(record: ManualRecord, patch: OverridePatch): ManualRecord {
  const next = { ...record };
  if (typeof patch.name === 'string' && patch.name.trim()) next.name = patch.name.trim();
  if (patch.weight === null) next.weight = null;
  else if (typeof patch.weight === 'number' && patch.weight >= 0 && patch.weight <= 100)
    next.weight = patch.weight;
  if (patch.due === null) next.due = null;
  else if (typeof patch.due === 'string' && !Number.isNaN(Date.parse(patch.due))) next.due = patch.due;
  if (patch.kind === null) delete next.kind;
  else if (isKind(patch.kind)) next.kind = patch.kind;
  return next;
}

/**
 * Splits patches between the student's own items (their record takes name, weight, due and
 * kind) and the overrides (everything else, and every field of a platform assessment).
 */
export function applyPatches(
  manual: ManualRecord[],
  overrides: Record<string, AssessmentOverride>,
  patches: Record<string, OverridePatch>,
): { manual: ManualRecord[]; overrides: Record<string, AssessmentOverride> } {
  let nextManual = manual;
  let nextOverrides = overrides;
  for (const [id, patch] of Object.entries(patches)) {
    let rest = patch;
    const index = nextManual.findIndex((m) => m.id === id);
    if (index >= 0) {
      const { name, weight, due, kind, ...others } = patch;
      nextManual = nextManual.map((m, i) => (i === index ? manualPatch(m, { name, weight, due, kind }) : m));
      rest = others;
    }
    if (Object.keys(rest).length === 0) continue;
    const next = patchOverride(nextOverrides[id], rest);
    nextOverrides = { ...nextOverrides };
    if (next) nextOverrides[id] = next;
    else delete nextOverrides[id];
  }
  return { manual: nextManual, overrides: nextOverrides };
}

export interface StudyData {
  store: Store<StudyState>;
  actions: AppDataActions;
  /** What the pages read of a state: the same object for the same state. */
  view(state: StudyState): ZazValue;
  /** Starts the window's work (the first sync, following the site address); answers the stop. */
  start(): () => void;
}

/** The study data over the notes folder's and the providers' slots, when those areas are built. */
export function createStudyData(
  initial: StudyState = loadStudyState(),
  services: StudyServices = {},
): StudyData {
  const store = createStore(initial);
  const patch = (next: Partial<StudyState>) => store.set((s) => ({ ...s, ...next }));
  let toastTimer: ReturnType<typeof setTimeout> | null = null;

  const toast = (text: string) => {
    if (toastTimer) clearTimeout(toastTimer);
    patch({ toastMessage: text });
    toastTimer = setTimeout(() => patch({ toastMessage: null }), toastMs);
  };
  const sync = createStudySync(store, toast, services);

  // Overrides and the not-for-you record are written from memory: the last writer wins. The
  // own items, past results and statuses are read back from storage first.
  const writeOverrides = (overrides: Record<string, AssessmentOverride>) => {
    saveOverrides(overrides);
    patch({ overrides });
  };
  const writeManual = (manual: ManualRecord[]) => {
    writeJson(storageKeys.manual, manual);
    patch({ manual });
  };
  const writePast = (past: PastResult[]) => {
    writeJson(storageKeys.past, past);
    patch({ past });
  };
  const writeNotMine = (notMine: NotMine) => {
    writeJson(storageKeys.notMine, notMine);
    patch({ notMine });
  };
  const dropOverrides = (id: string) => {
    const current = store.get().overrides;
    if (!(id in current)) return;
    const next = { ...current };
    delete next[id];
    writeOverrides(next);
  };
  const overrideAssessments = (patches: Record<string, OverridePatch>) => {
    const manual = loadManual();
    const overrides = store.get().overrides;
    const next = applyPatches(manual, overrides, patches);
    if (next.manual !== manual) writeManual(next.manual);
    if (next.overrides !== overrides) writeOverrides(next.overrides);
  };

  const actions: AppDataActions = {
    setNotForMe(id, hidden) {
      const current = store.get().notMine;
      const ids = current.ids.filter((x) => x !== id);
      writeNotMine({ ...current, ids: hidden ? [...ids, id] : ids });
    },
    setStreams(unit, codes) {
      const current = store.get().notMine;
      const streams = { ...current.streams };
      if (codes && codes.length > 0) streams[unit] = [...codes];
      else delete streams[unit];
      const answered = current.answered.filter((u) => u !== unit);
      writeNotMine({ ids: current.ids, streams, answered: codes === null ? answered : [...answered, unit] });
    },
    setStatus(id, status) {
      const statuses = { ...loadStatuses(), [id]: status };
      writeJson(storageKeys.status, statuses);
      patch({ statuses });
    },
    setMark: (id, percent) => overrideAssessments({ [id]: { mark: percent } }),
    overrideAssessment: (id, p) => overrideAssessments({ [id]: p }),
    overrideAssessments,
    resetOverrides: dropOverrides,
    addAssessment(record) {
      const id = newItemId('manual');
      writeManual([...loadManual(), { ...record, id }]);
      return id;
    },
    editAssessment(id, record) {
      writeManual(loadManual().map((m) => (m.id === id ? { ...record, id } : m)));
    },
    removeAssessment(id) {
      writeManual(loadManual().filter((m) => m.id !== id));
      dropOverrides(id);
    },
    addPast(results) {
      writePast([...loadPast(), ...results.map((r) => ({ ...r, id: newItemId('past') }))]);
    },
    editPast(id, result) {
      writePast(loadPast().map((p) => (p.id === id ? { ...result, id } : p)));
    },
    removePast(id) {
      writePast(loadPast().filter((p) => p.id !== id));
    },
    decideSuggestion(id, decision) {
      store.set((s) => ({ ...s, suggestions: { ...s.suggestions, [id]: decision } }));
    },
    addCapture(capture) {
      store.set((s) => ({ ...s, captures: [capture, ...s.captures] }));
    },
    setCleaned: (cleaned) => patch({ cleaned }),
    setTimetable(timetable) {
      storeTimetable(store, timetable);
      if (timetable?.source.kind !== 'subscription')
        store.set((s) => ({ ...s, live: { ...s.live, timetableError: null } }));
    },
    subscribeTimetable: sync.subscribeTimetable,
    refresh: sync.refresh,
    toast,
  };

  // The merge runs again only when one of its inputs changed, not for a toast or a new day.
  const merged = remember<Merged>();
  const mergedOf = (s: StudyState): Merged =>
    merged(
      [s.platformUnits, s.platform, s.manual, s.overrides, s.statuses, s.notMine, s.past, s.timetable],
      () =>
        mergeStudyData({
          units: s.platformUnits,
          platform: s.platform,
          manual: s.manual,
          overrides: s.overrides,
          statuses: s.statuses,
          notMine: s.notMine,
          past: s.past,
          classUnits: s.timetable?.events.flatMap((e) => (e.unit ? [e.unit] : [])),
        }),
    );
  // A new lock check only for new overrides; it reads the platform's status as it is when asked.
  let lock: { overrides: StudyState['overrides']; check: (id: string) => string | null } | null = null;
  const statusLockOf = (overrides: StudyState['overrides']) => {
    if (lock?.overrides !== overrides)
      lock = {
        overrides,
        check: (id) =>
          statusLockText(store.get().platform.find((a) => a.id === id)?.status ?? 'todo', overrides[id]),
      };
    return lock.check;
  };
  let last: { state: StudyState; value: ZazValue } | null = null;
  const view = (state: StudyState): ZazValue => {
    if (last?.state === state) return last.value;
    const m = mergedOf(state);
    const value: ZazValue = {
      today: state.today,
      units: m.units,
      assessments: m.assessments,
      notForMe: m.notForMe,
      notMine: state.notMine,
      statusLock: statusLockOf(state.overrides),
      outlineRules: [],
      live: state.live,
      timetable: state.timetable,
      suggestions: state.suggestions,
      captures: state.captures,
      cleaned: state.cleaned,
      toastMessage: state.toastMessage,
      past: state.past,
      unitTone: m.unitTone,
      ...actions,
    };
    last = { state, value };
    return value;
  };

  return {
    store,
    actions,
    view,
    start() {
      void sync.refresh();
      const stopFollowing = sync.followSiteAddress();
      return () => {
        sync.drop();
        stopFollowing();
        if (toastTimer) clearTimeout(toastTimer);
        toastTimer = null;
      };
    },
  };
}
