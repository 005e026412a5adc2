// The study data every page reads: the platform's units and assessments merged with the
// student's edits and own items, the live connection state and the timetable.

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { isDesktopApp } from '../../bridge';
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
import { canvasBaseEvent, universityOfCanvasUrl } from '../../platform/canvasHosts';
import { canvasSync, type CanvasAssessment } from '../../platform/canvasSync';
import { connectionStatus } from '../../connections/connectionStatus';
import { mergeStudyData, platformUnit, type Unit } from './studyMerge';
import { readCanvasBaseUrl } from './studySettings';
import type { VaultSummary } from '../../shell/contracts/notes';
import { useSlots } from '../../shell/registry';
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
import { subscribeIcs, type Timetable } from '../timetable/timetable';
import { setCanvasUniversity, subscribeUniversity } from '../terms/universityInForce';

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

const ZazContext = createContext<ZazValue | null>(null);

export function useZaz(): ZazValue {
  const value = useContext(ZazContext);
  if (!value) throw new Error('useZaz must be used inside ZazProvider');
  return value;
}

/** The study data, or null outside the provider (for controls that also live elsewhere). */
export function useZazOptional(): ZazValue | null {
  return useContext(ZazContext);
}

export const toastMs = 2600;

const messageOf = (e: unknown) => (e instanceof Error ? e.message : typeof e === 'string' ? e : String(e));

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

function manualPatch(record: ManualRecord, patch: OverridePatch): ManualRecord {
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

export function ZazProvider({ children }: { children?: ReactNode }) {
  const services = useSlots();
  const [platformUnits, setPlatformUnits] = useState<Unit[]>([]);
  const [platform, setPlatform] = useState<CanvasAssessment[]>([]);
  const [overrides, setOverridesState] = useState<Record<string, AssessmentOverride>>(loadOverrides);
  const [statuses, setStatuses] = useState(loadStatuses);
  const [manual, setManual] = useState(loadManual);
  const [past, setPast] = useState(loadPast);
  const [notMine, setNotMineState] = useState(loadNotMine);
  const [timetable, setTimetableState] = useState(loadTimetable);
  const [live, setLive] = useState(initialLive);
  const [today, setToday] = useState(() => new Date());
  const [suggestions, setSuggestions] = useState<Record<string, string>>({});
  const [captures, setCaptures] = useState<unknown[]>([]);
  const [cleaned, setCleaned] = useState(false);
  const [toastMessage, setToastMessage] = useState<string | null>(null);

  // Overrides and the not-for-you record are written from memory: the last writer wins.
  const overridesRef = useRef(overrides);
  const notMineRef = useRef(notMine);
  const platformRef = useRef(platform);
  platformRef.current = platform;
  const timetableRef = useRef(timetable);
  const generation = useRef(0);
  const toastTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const writeOverrides = useCallback((next: Record<string, AssessmentOverride>) => {
    overridesRef.current = next;
    saveOverrides(next);
    setOverridesState(next);
  }, []);

  const dropOverrides = useCallback(
    (id: string) => {
      if (!(id in overridesRef.current)) return;
      const next = { ...overridesRef.current };
      delete next[id];
      writeOverrides(next);
    },
    [writeOverrides],
  );

  const writeManual = useCallback((next: ManualRecord[]) => {
    writeJson(storageKeys.manual, next);
    setManual(next);
  }, []);

  const writePast = useCallback((next: PastResult[]) => {
    writeJson(storageKeys.past, next);
    setPast(next);
  }, []);

  const writeNotMine = useCallback((next: NotMine) => {
    notMineRef.current = next;
    writeJson(storageKeys.notMine, next);
    setNotMineState(next);
  }, []);

  const toast = useCallback((text: string) => {
    if (toastTimer.current) clearTimeout(toastTimer.current);
    setToastMessage(text);
    toastTimer.current = setTimeout(() => setToastMessage(null), toastMs);
  }, []);

  const storeTimetable = useCallback((next: Timetable | null) => {
    timetableRef.current = next;
    writeJson(storageKeys.timetable, next);
    setTimetableState(next);
  }, []);

  const setTimetable = useCallback(
    (next: Timetable | null) => {
      storeTimetable(next);
      if (next?.source.kind !== 'subscription') setLive((l) => ({ ...l, timetableError: null }));
    },
    [storeTimetable],
  );

  const subscribeTimetable = useCallback(
    async (address: string, label = 'Calendar subscription') => {
      const next = await subscribeIcs(address, label);
      storeTimetable(next);
      setLive((l) => ({ ...l, timetableError: null }));
      return next;
    },
    [storeTimetable],
  );

  const refresh = useCallback(async () => {
    if (!isDesktopApp()) return;
    const mine = ++generation.current;
    const stale = () => mine !== generation.current;
    let status;
    try {
      status = await connectionStatus(services);
    } catch (error) {
      if (!stale()) setLive((l) => ({ ...l, state: 'error', error: messageOf(error) }));
      return;
    }
    if (stale()) return;
    setLive((l) => ({
      ...l,
      desktop: true,
      canvasConfigured: status.canvas,
      ai: status.anthropic,
      models: status.models,
      vault: status.vault,
      state: status.canvas ? 'syncing' : 'empty',
    }));
    const held = timetableRef.current;
    if (held?.source.kind === 'subscription' && held.source.url)
      subscribeIcs(held.source.url, held.source.label).then(
        (next) => {
          if (stale()) return;
          storeTimetable(next);
          setLive((l) => ({ ...l, timetableError: null }));
        },
        (error) => {
          if (stale()) return;
          setLive((l) => ({ ...l, timetableError: messageOf(error) }));
          toast(`Timetable not refreshed: ${messageOf(error)}`);
        },
      );
    if (!status.canvas) {
      setPlatformUnits([]);
      setPlatform([]);
      setLive((l) => ({ ...l, me: null, syncedAt: null, error: null }));
      return;
    }
    try {
      const snapshot = await canvasSync({ force: true });
      if (stale()) return;
      setPlatformUnits(snapshot.units.map(platformUnit));
      setPlatform(snapshot.assessments);
      setToday(new Date());
      setLive((l) => ({
        ...l,
        state: 'live',
        me: snapshot.me,
        syncedAt: new Date(snapshot.syncedAt),
        error: null,
      }));
    } catch (error) {
      if (stale()) return;
      setLive((l) => ({ ...l, state: 'error', error: messageOf(error) }));
      toast(`Canvas: ${messageOf(error)}`);
    }
  }, [storeTimetable, toast, services]);

  useEffect(() => {
    void refresh();
    return () => {
      generation.current += 1;
    };
  }, [refresh]);

  useEffect(() => {
    let gone = false;
    const followBase = () => {
      setToday(new Date());
      if (!isDesktopApp()) return;
      void readCanvasBaseUrl().then((url) => {
        if (gone) return;
        const row = universityOfCanvasUrl(url);
        // An address of no known university leaves none in force, rather than the last one.
        if (row) setCanvasUniversity(row.id);
        else if (url) setCanvasUniversity(null);
      });
    };
    followBase();
    window.addEventListener(canvasBaseEvent, followBase);
    const stopUniversity = subscribeUniversity(() => setToday(new Date()));
    return () => {
      gone = true;
      window.removeEventListener(canvasBaseEvent, followBase);
      stopUniversity();
    };
  }, []);

  useEffect(
    () => () => {
      if (toastTimer.current) clearTimeout(toastTimer.current);
    },
    [],
  );

  const overrideAssessments = useCallback(
    (patches: Record<string, OverridePatch>) => {
      let nextOverrides = overridesRef.current;
      let manualList = loadManual();
      let manualChanged = false;
      for (const [id, patch] of Object.entries(patches)) {
        let rest = patch;
        const index = manualList.findIndex((m) => m.id === id);
        if (index >= 0) {
          const { name, weight, due, kind, ...others } = patch;
          manualList = manualList.map((m, i) =>
            i === index ? manualPatch(m, { name, weight, due, kind }) : m,
          );
          manualChanged = true;
          rest = others;
        }
        if (Object.keys(rest).length === 0) continue;
        const next = patchOverride(nextOverrides[id], rest);
        nextOverrides = { ...nextOverrides };
        if (next) nextOverrides[id] = next;
        else delete nextOverrides[id];
      }
      if (manualChanged) writeManual(manualList);
      if (nextOverrides !== overridesRef.current) writeOverrides(nextOverrides);
    },
    [writeManual, writeOverrides],
  );

  const actions = useMemo<AppDataActions>(
    () => ({
      setNotForMe(id, hidden) {
        const current = notMineRef.current;
        const ids = current.ids.filter((x) => x !== id);
        writeNotMine({ ...current, ids: hidden ? [...ids, id] : ids });
      },
      setStreams(unit, codes) {
        const current = notMineRef.current;
        const streams = { ...current.streams };
        if (codes && codes.length > 0) streams[unit] = [...codes];
        else delete streams[unit];
        const answered = current.answered.filter((u) => u !== unit);
        writeNotMine({
          ids: current.ids,
          streams,
          answered: codes === null ? answered : [...answered, unit],
        });
      },
      setStatus(id, status) {
        const next = { ...loadStatuses(), [id]: status };
        writeJson(storageKeys.status, next);
        setStatuses(next);
      },
      setMark(id, percent) {
        overrideAssessments({ [id]: { mark: percent } });
      },
      overrideAssessment(id, patch) {
        overrideAssessments({ [id]: patch });
      },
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
        setSuggestions((s) => ({ ...s, [id]: decision }));
      },
      addCapture(capture) {
        setCaptures((c) => [capture, ...c]);
      },
      setCleaned,
      setTimetable,
      subscribeTimetable,
      refresh,
      toast,
    }),
    [
      dropOverrides,
      overrideAssessments,
      refresh,
      setTimetable,
      subscribeTimetable,
      toast,
      writeManual,
      writeNotMine,
      writeOverrides,
      writePast,
    ],
  );

  const merged = useMemo(
    () => mergeStudyData({ units: platformUnits, platform, manual, overrides, statuses, notMine, past }),
    [platformUnits, platform, manual, overrides, statuses, notMine, past],
  );

  const statusLock = useCallback(
    (id: string) =>
      statusLockText(platformRef.current.find((a) => a.id === id)?.status ?? 'todo', overrides[id]),
    [overrides],
  );

  const value = useMemo<ZazValue>(
    () => ({
      today,
      units: merged.units,
      assessments: merged.assessments,
      notForMe: merged.notForMe,
      notMine,
      statusLock,
      outlineRules: [],
      live,
      timetable,
      suggestions,
      captures,
      cleaned,
      toastMessage,
      past,
      unitTone: merged.unitTone,
      ...actions,
    }),
    [
      today,
      merged,
      notMine,
      statusLock,
      live,
      timetable,
      suggestions,
      captures,
      cleaned,
      toastMessage,
      past,
      actions,
    ],
  );

  return <ZazContext.Provider value={value}>{children}</ZazContext.Provider>;
}
