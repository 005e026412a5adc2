import { useCallback, useEffect, useRef, useState } from 'react';
import { isDesktopApp } from '../bridge';
import {
  initialSetupState,
  offlineLive,
  setupReducer,
  toOnboardingRecord,
  type SetupAction,
  type SetupLive,
  type SetupState,
  type SetupStep,
} from './setup';
import { useSlots } from '../shell/registry';
import { loadSetupLive, readOnboarding, writeOnboarding } from './setupStore';
import { messageOf } from '../lib/errorText';

export function useSetupWizard(timetable: boolean) {
  const services = useSlots();
  const [state, setState] = useState<SetupState>(initialSetupState);
  const [live, setLive] = useState<SetupLive>(() => offlineLive(isDesktopApp(), timetable));
  const [liveError, setLiveError] = useState<string | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  useEffect(() => {
    let gone = false;
    void (async () => {
      const record = await readOnboarding();
      try {
        const l = await loadSetupLive(timetable, services);
        if (!gone) setLive(l);
      } catch (e) {
        if (!gone) setLiveError(messageOf(e));
      }
      if (gone) return;
      const next = setupReducer(stateRef.current, { type: 'hydrate', record, now: new Date().toISOString() });
      stateRef.current = next;
      setState(next);
    })();
    return () => {
      gone = true;
    };
    // Hydrates once; the timetable flag is followed below.
  }, []);

  useEffect(() => setLive((l) => (l.timetable === timetable ? l : { ...l, timetable })), [timetable]);

  const apply = useCallback((action: SetupAction, write: boolean) => {
    const next = setupReducer(stateRef.current, action);
    stateRef.current = next;
    if (write) void writeOnboarding(toOnboardingRecord(next));
    setState(next);
  }, []);

  const refreshLive = useCallback(async () => {
    try {
      const l = await loadSetupLive(timetable, services);
      setLive(l);
      setLiveError(null);
    } catch (e) {
      setLiveError(messageOf(e));
      setLive(offlineLive(isDesktopApp(), timetable));
      throw e;
    }
  }, [timetable, services]);

  const now = () => new Date().toISOString();
  return {
    state,
    live,
    liveError,
    refreshLive,
    resolve: (step: SetupStep) => apply({ type: 'resolve', step }, true),
    skip: (step: SetupStep) => apply({ type: 'skip', step }, true),
    goto: (step: SetupStep) => apply({ type: 'goto', step }, false),
    back: () => apply({ type: 'back' }, false),
    complete: () => apply({ type: 'complete', now: now() }, true),
    restart: () => apply({ type: 'restart', now: now() }, true),
  };
}
