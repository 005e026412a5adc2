// The study data's work with the outside: the sync with the learning platform and the
// timetable subscription, and following the site address to the university in force. Only the
// newest refresh may write; an older one that ends later is dropped.

import { isDesktopApp } from '../../bridge';
import type { Store } from '../../lib/store';
import { canvasBaseEvent, universityOfCanvasUrl } from '../../platform/canvasHosts';
import { canvasSync } from '../../platform/canvasSync';
import { connectionStatus, type StudyServices } from './connectionStatus';
import { platformUnit } from './studyMerge';
import { readCanvasBaseUrl } from './studySettings';
import { storageKeys, writeJson } from './studyStorage';
import { subscribeIcs, type Timetable } from '../timetable/timetable';
import { setCanvasUniversity, subscribeUniversity } from '../terms/universityInForce';
import type { LiveState, StudyState } from './studyStore';
import { messageOf } from '../../lib/errorText';

export interface StudySync {
  refresh(): Promise<void>;
  subscribeTimetable(address: string, label?: string): Promise<Timetable>;
  /** Keeps today and the university in force with the site address; answers the stop. */
  followSiteAddress(): () => void;
  /** Drops every refresh still running. */
  drop(): void;
}

export function storeTimetable(store: Store<StudyState>, timetable: Timetable | null): void {
  writeJson(storageKeys.timetable, timetable);
  store.set((s) => ({ ...s, timetable }));
}

export function createStudySync(
  store: Store<StudyState>,
  toast: (text: string) => void,
  services: StudyServices = {},
): StudySync {
  let generation = 0;
  const setLive = (patch: Partial<LiveState>) => store.set((s) => ({ ...s, live: { ...s.live, ...patch } }));
  const subscribed = (timetable: Timetable) => {
    storeTimetable(store, timetable);
    setLive({ timetableError: null });
  };

  async function refresh(): Promise<void> {
    if (!isDesktopApp()) return;
    const mine = ++generation;
    const stale = () => mine !== generation;
    let status;
    try {
      status = await connectionStatus(services);
    } catch (error) {
      if (!stale()) setLive({ state: 'error', error: messageOf(error) });
      return;
    }
    if (stale()) return;
    setLive({
      desktop: true,
      canvasConfigured: status.canvas,
      ai: status.anthropic,
      models: status.models,
      vault: status.vault,
      state: status.canvas ? 'syncing' : 'empty',
    });
    const held = store.get().timetable;
    if (held?.source.kind === 'subscription' && held.source.url)
      subscribeIcs(held.source.url, held.source.label).then(
        (next) => {
          if (!stale()) subscribed(next);
        },
        (error) => {
          if (stale()) return;
          setLive({ timetableError: messageOf(error) });
          toast(`Timetable not refreshed: ${messageOf(error)}`);
        },
      );
    if (!status.canvas) {
      store.set((s) => ({ ...s, platformUnits: [], platform: [] }));
      setLive({ me: null, syncedAt: null, error: null });
      return;
    }
    try {
      const snapshot = await canvasSync({ force: true });
      if (stale()) return;
      store.set((s) => ({
        ...s,
        platformUnits: snapshot.units.map(platformUnit),
        platform: snapshot.assessments,
        today: new Date(),
        live: {
          ...s.live,
          state: 'live',
          me: snapshot.me,
          syncedAt: new Date(snapshot.syncedAt),
          error: null,
        },
      }));
    } catch (error) {
      if (stale()) return;
      setLive({ state: 'error', error: messageOf(error) });
      toast(`Canvas: ${messageOf(error)}`);
    }
  }

  return {
    refresh,
    async subscribeTimetable(address, label = 'Calendar subscription') {
      const next = await subscribeIcs(address, label);
      subscribed(next);
      return next;
    },
    followSiteAddress() {
      let gone = false;
      const moveToday = () => store.set((s) => ({ ...s, today: new Date() }));
      const followBase = () => {
        moveToday();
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
      const stopUniversity = subscribeUniversity(moveToday);
      return () => {
        gone = true;
        window.removeEventListener(canvasBaseEvent, followBase);
        stopUniversity();
      };
    },
    drop() {
      generation += 1;
    },
  };
}
