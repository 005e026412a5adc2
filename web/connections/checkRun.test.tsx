import { act, renderHook } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { TokenError } from '../platform/canvasAdvice';
import { cancelled, FixError, useCheckRun } from './checkRun';

describe('a check run', () => {
  test.each([
    [
      'a line',
      async () => 'Added. 3 classes a week.',
      'passed',
      { state: 'passed', line: 'Added. 3 classes a week.' },
    ],
    ['no line', async () => null, 'passed', { state: 'passed', line: null }],
    [
      'the cancelled marker',
      async (): Promise<typeof cancelled> => cancelled,
      'cancelled',
      { state: 'idle' },
    ],
    [
      'a fix error',
      async () => {
        throw new FixError({ title: 'No folder chosen.', body: 'Choose one.' });
      },
      'failed',
      { state: 'failed', fix: { title: 'No folder chosen.', body: 'Choose one.' } },
    ],
    [
      'another error carrying a fix',
      async () => {
        throw new TokenError({ title: "Couldn't reach Canvas.", body: 'Sync again.', next: 'retry' });
      },
      'failed',
      { state: 'failed', fix: { title: "Couldn't reach Canvas.", body: 'Sync again.', next: 'retry' } },
    ],
    [
      'a plain error',
      async () => {
        throw new Error('The disk is full');
      },
      'failed',
      { state: 'failed', fix: { title: 'The disk is full.', body: 'Try again.' } },
    ],
    [
      'a message that already ends a sentence',
      async () => {
        throw new Error('Stopped.');
      },
      'failed',
      { state: 'failed', fix: { title: 'Stopped.', body: 'Try again.' } },
    ],
    [
      'an error without a message',
      async () => {
        throw new Error('');
      },
      'failed',
      { state: 'failed', fix: { title: "That didn't work.", body: 'Try again.' } },
    ],
  ])('ending with %s', async (_, task, answer, outcome) => {
    const { result } = renderHook(() => useCheckRun());
    let got: string | undefined;
    await act(async () => {
      got = await result.current.run(task);
    });
    expect(got).toBe(answer);
    expect(result.current.outcome).toEqual(outcome);
    expect(result.current.busy).toBe(false);
  });

  test('a second run while one is going is refused, and reset and fail set the outcome', async () => {
    const { result } = renderHook(() => useCheckRun());
    let finish: (line: string) => void = () => {};
    let first: Promise<string> | undefined;
    act(() => {
      first = result.current.run(() => new Promise<string>((resolve) => (finish = resolve)));
    });
    expect(result.current.busy).toBe(true);
    let second: string | undefined;
    await act(async () => {
      second = await result.current.run(async () => 'other');
    });
    expect(second).toBe('busy');
    await act(async () => {
      finish('done');
      await first;
    });
    expect(result.current.outcome).toEqual({ state: 'passed', line: 'done' });

    act(() => result.current.fail({ title: 'Nope.', body: 'Again.' }));
    expect(result.current.fix).toEqual({ title: 'Nope.', body: 'Again.' });
    act(() => result.current.reset());
    expect(result.current.outcome).toEqual({ state: 'idle' });
  });
});
