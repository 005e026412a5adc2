import { createContext, useContext } from 'react';
import type { Unit } from './studyMerge';

/** The student's units for components that live outside the study data context. */
export const UnitsContext = createContext<readonly Unit[]>([]);

export function useUnitsContext(): readonly Unit[] {
  return useContext(UnitsContext);
}
