import { act, renderHook } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { useLoad } from './unitLoads';

/** A read whose answers the test gives one by one, in any order. */
function reads() {
  const pending: { resolve: (v: string) => void; reject: (e: Error) => void; force: boolean }[] = [];
  const read = (force: boolean) =>
    new Promise<string>((resolve, reject) => pending.push({ resolve, reject, force }));
  return { pending, read };
}

const settle = () => act(async () => {});

describe('reading again when the notes change', () => {
  test('changes arriving faster than reads finish still let each answer show, in order', async () => {
    const { pending, read } = reads();
    const { result, rerender } = renderHook(({ refresh }) => useLoad(read, 'COMP1000', true, refresh), {
      initialProps: { refresh: 0 },
    });
    rerender({ refresh: 1 });
    rerender({ refresh: 2 });
    expect(pending).toHaveLength(3);
    pending[0].resolve('first');
    await settle();
    expect(result.current.load).toEqual({ phase: 'ready', value: 'first' });
    // A quiet read that fails leaves what is shown; one that finishes late behind a newer is dropped.
    pending[2].resolve('third');
    await settle();
    pending[1].reject(new Error('the folder was busy'));
    await settle();
    expect(result.current.load).toEqual({ phase: 'ready', value: 'third' });
    expect(pending.map((p) => p.force)).toEqual([false, false, false]);
  });

  test('a read for an earlier unit never shows, and a failed first read still says so', async () => {
    const { pending, read } = reads();
    const { result, rerender } = renderHook(({ unit, refresh }) => useLoad(read, unit, true, refresh), {
      initialProps: { unit: 'COMP1000', refresh: 0 },
    });
    rerender({ unit: 'COMP1000', refresh: 1 });
    rerender({ unit: 'MATH1131', refresh: 1 });
    pending[1].resolve('COMP1000 again');
    pending[0].resolve('COMP1000');
    await settle();
    expect(result.current.load).toEqual({ phase: 'loading' });
    pending[2].reject(new Error('No notes folder yet. Choose one in Settings'));
    await settle();
    expect(result.current.load).toEqual({
      phase: 'error',
      message: 'No notes folder yet. Choose one in Settings',
    });
  });
});
