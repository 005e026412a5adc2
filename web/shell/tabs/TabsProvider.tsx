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
import { useLocation, useNavigate } from 'react-router';
import { readLocal, writeLocal } from '../../lib/storage';
import {
  activeTab,
  closeTab,
  followLocation,
  moveTab,
  openTab,
  parseTabs,
  selectTab,
  singleTab,
  tabsKey,
  type Tab,
  type TabsRecord,
} from './tabsModel';

export interface TabsValue {
  tabs: readonly Tab[];
  activeId: string;
  open: (path: string, options?: { background?: boolean }) => void;
  close: (id: string) => void;
  select: (id: string) => void;
  move: (id: string, index: number) => void;
}

export const TabsContext = createContext<TabsValue | null>(null);

export function useTabs(): TabsValue {
  const value = useContext(TabsContext);
  if (!value) throw new Error('useTabs must be used inside TabsProvider');
  return value;
}

/** The open tabs: restored from the last run, kept in step with the location, saved on change. */
export function TabsProvider({ children }: { children: ReactNode }) {
  const location = useLocation();
  const navigate = useNavigate();
  const here = location.pathname + location.search;
  const [record, setRecord] = useState<TabsRecord>(() => parseTabs(readLocal(tabsKey)) ?? singleTab(here));
  const latest = useRef(record);
  latest.current = record;
  const seen = useRef<string | null>(null);

  const commit = useCallback((next: TabsRecord) => {
    latest.current = next;
    setRecord(next);
  }, []);

  useEffect(() => {
    writeLocal(tabsKey, JSON.stringify(record));
  }, [record]);

  useEffect(() => {
    if (seen.current === here) return;
    const first = seen.current === null;
    seen.current = here;
    const active = activeTab(latest.current);
    // On start the window goes to the active tab rather than the tab taking the start location.
    if (first && active && active.path !== here) {
      navigate(active.path, { replace: true });
      return;
    }
    commit(followLocation(latest.current, here));
  }, [here, navigate, commit]);

  const go = useCallback(
    (before: TabsRecord, next: TabsRecord) => {
      if (next === before) return;
      commit(next);
      const active = activeTab(next);
      if (active && next.activeId !== before.activeId) navigate(active.path);
    },
    [commit, navigate],
  );

  const value = useMemo<TabsValue>(
    () => ({
      tabs: record.tabs,
      activeId: record.activeId,
      open: (path, options) => {
        const before = latest.current;
        const next = openTab(before, path, !!options?.background);
        if (options?.background) commit(next);
        else go(before, next);
      },
      close: (id) => go(latest.current, closeTab(latest.current, id)),
      select: (id) => go(latest.current, selectTab(latest.current, id)),
      move: (id, index) => {
        const next = moveTab(latest.current, id, index);
        if (next !== latest.current) commit(next);
      },
    }),
    [record, commit, go],
  );
  return <TabsContext.Provider value={value}>{children}</TabsContext.Provider>;
}
