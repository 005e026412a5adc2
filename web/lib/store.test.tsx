import { act, render, renderHook } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { createStore, followStorageKey, useStore, type Store } from './store';

describe('createStore', () => {
  const cases: {
    name: string;
    run(store: Store<{ n: number }>, listener: () => void): void;
    value: { n: number };
    told: number;
  }[] = [
    { name: 'a new value tells the listener', run: (s) => s.set({ n: 2 }), value: { n: 2 }, told: 1 },
    {
      name: 'an updater gets the current value',
      run: (s) => {
        s.set((c) => ({ n: c.n + 1 }));
        s.set((c) => ({ n: c.n * 10 }));
      },
      value: { n: 20 },
      told: 2,
    },
    {
      name: 'the same value tells no one',
      run: (s) => {
        const same = s.get();
        s.set(same);
        s.set((c) => c);
      },
      value: { n: 1 },
      told: 0,
    },
    {
      name: 'ending one subscription of a listener keeps its other one',
      run: (s, listener) => {
        s.subscribe(listener)();
        s.set({ n: 3 });
      },
      value: { n: 3 },
      told: 1,
    },
  ];
  test.each(cases)('$name', ({ run, value, told }) => {
    const store = createStore({ n: 1 });
    const listener = vi.fn();
    const stop = store.subscribe(listener);
    run(store, listener);
    stop();
    store.set({ n: -1 });
    store.set(value);
    expect(store.get()).toEqual(value);
    // The two sets after stop() reach no one.
    expect(listener).toHaveBeenCalledTimes(told);
  });

  test('a listener that unsubscribes another during a change does not stop the change', () => {
    const store = createStore(0);
    const second = vi.fn();
    let stopSecond = () => {};
    store.subscribe(() => stopSecond());
    stopSecond = store.subscribe(second);
    store.set(1);
    expect(second).toHaveBeenCalledTimes(1);
    store.set(2);
    expect(second).toHaveBeenCalledTimes(1);
  });

  test('a maker runs on the first read, and again after a reset', () => {
    let reads = 0;
    const store = createStore(() => ++reads);
    expect(reads).toBe(0);
    expect(store.get()).toBe(1);
    expect(store.get()).toBe(1);
    const listener = vi.fn();
    store.subscribe(listener);
    store.reset();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(store.get()).toBe(2);
  });

  test('the outside source is followed from the first listener to the last', () => {
    const stop = vi.fn();
    const follow = vi.fn(() => stop);
    const store = createStore(0, { follow });
    const a = store.subscribe(() => {});
    const b = store.subscribe(() => {});
    expect(follow).toHaveBeenCalledTimes(1);
    a();
    a();
    expect(stop).not.toHaveBeenCalled();
    b();
    expect(stop).toHaveBeenCalledTimes(1);
    store.subscribe(() => {});
    expect(follow).toHaveBeenCalledTimes(2);
  });
});

test.each([
  ['the key', 'k', 1],
  ['a cleared storage', null, 1],
  ['another key', 'other', 0],
])('followStorageKey hears %s', (_name, key, calls) => {
  const onChange = vi.fn();
  const stop = followStorageKey('k', onChange);
  window.dispatchEvent(new StorageEvent('storage', { key }));
  stop();
  window.dispatchEvent(new StorageEvent('storage', { key }));
  expect(onChange).toHaveBeenCalledTimes(calls);
});

describe('useStore', () => {
  test('reads the whole value and draws again on a change', () => {
    const store = createStore({ n: 1, label: 'a' });
    const { result } = renderHook(() => useStore(store));
    act(() => store.set({ n: 2, label: 'a' }));
    expect(result.current).toEqual({ n: 2, label: 'a' });
  });

  test('a selector draws again only when its part changes', () => {
    const store = createStore({ n: 1, label: 'a' });
    let draws = 0;
    function Label() {
      draws += 1;
      return <span>{useStore(store, (s) => s.label)}</span>;
    }
    const { container } = render(<Label />);
    act(() => store.set((s) => ({ ...s, n: 2 })));
    expect(draws).toBe(1);
    act(() => store.set((s) => ({ ...s, label: 'b' })));
    expect(draws).toBe(2);
    expect(container.textContent).toBe('b');
  });

  test('a selector that builds a new object settles instead of looping', () => {
    const store = createStore({ n: 1 });
    const { result } = renderHook(() => useStore(store, (s) => ({ double: s.n * 2 })));
    expect(result.current).toEqual({ double: 2 });
    act(() => store.set({ n: 4 }));
    expect(result.current).toEqual({ double: 8 });
  });

  test('a selector that reads a prop follows the prop', () => {
    const store = createStore({ a: 1, b: 2 });
    const { result, rerender } = renderHook(({ key }: { key: 'a' | 'b' }) => useStore(store, (s) => s[key]), {
      initialProps: { key: 'a' },
    });
    expect(result.current).toBe(1);
    rerender({ key: 'b' });
    expect(result.current).toBe(2);
  });
});
