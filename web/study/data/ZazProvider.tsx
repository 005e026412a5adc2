// The study data's place in the tree: the provider makes the window's study store and starts its
// work; `useZaz` reads the store. The state and its operations live in studyStore.ts.

import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import { createStore, useStore } from '../../lib/store';
import { useSlots } from '../../shell/registry';
import { createStudyData, type StudyData, type StudyState, type ZazValue } from './studyStore';

export {
  toastMs,
  type AppData,
  type AppDataActions,
  type LiveState,
  type NewAssessment,
  type NewPastResult,
  type ZazValue,
} from './studyStore';

const StudyContext = createContext<StudyData | null>(null);

// What an optional reader follows outside the provider: nothing, ever.
const outside = createStore<StudyState | null>(null);

function useStudy<S>(data: StudyData | null, select: (value: ZazValue) => S): S | null {
  return useStore<StudyState | null, S | null>(data ? data.store : outside, (state) =>
    state && data ? select(data.view(state)) : null,
  );
}

const whole = (value: ZazValue) => value;

/** The study data, or the part `select` picks (drawn again only when that part changes). */
export function useZaz(): ZazValue;
export function useZaz<S>(select: (value: ZazValue) => S): S;
export function useZaz<S>(select?: (value: ZazValue) => S): ZazValue | S {
  const data = useContext(StudyContext);
  const value = useStudy<ZazValue | S>(data, select ?? whole);
  if (!data) throw new Error('useZaz must be used inside ZazProvider');
  return value!;
}

/** The study data, or null outside the provider (for controls that also live elsewhere). */
export function useZazOptional(): ZazValue | null {
  return useStudy(useContext(StudyContext), whole);
}

export function ZazProvider({ children }: { children?: ReactNode }) {
  const services = useSlots();
  // Made on the first render, so the pages read the student's records from the start.
  const [data] = useState(() => createStudyData(undefined, services));
  useEffect(() => data.start(), [data]);
  return <StudyContext.Provider value={data}>{children}</StudyContext.Provider>;
}
