// A controllable `matchMedia` for tests: every query is false until the test says otherwise.

export interface FakeMedia {
  set(query: string, matches: boolean): void;
  /** Queries asked so far. */
  readonly asked: string[];
}

type ChangeListener = (e: MediaQueryListEvent) => void;

export function installMatchMedia(initial: Record<string, boolean> = {}): FakeMedia {
  const state = new Map(Object.entries(initial));
  const lists = new Map<string, Set<ChangeListener>>();
  const asked: string[] = [];
  const listenersOf = (q: string) => {
    let set = lists.get(q);
    if (!set) lists.set(q, (set = new Set()));
    return set;
  };
  window.matchMedia = (query: string) => {
    asked.push(query);
    const mql = {
      media: query,
      get matches() {
        return state.get(query) ?? false;
      },
      onchange: null as ChangeListener | null,
      addEventListener: (_: 'change', l: ChangeListener) => listenersOf(query).add(l),
      removeEventListener: (_: 'change', l: ChangeListener) => listenersOf(query).delete(l),
      addListener: (l: ChangeListener) => listenersOf(query).add(l),
      removeListener: (l: ChangeListener) => listenersOf(query).delete(l),
      dispatchEvent: () => true,
    };
    return mql as unknown as MediaQueryList;
  };
  return {
    asked,
    set(query, matches) {
      if ((state.get(query) ?? false) === matches) return;
      state.set(query, matches);
      for (const l of [...listenersOf(query)]) l({ matches, media: query } as MediaQueryListEvent);
    },
  };
}
