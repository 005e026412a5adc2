// The check every connection row runs: one at a time, ending passed with a line, failed with a
// fix, or quietly back at rest when the student cancelled.

import { useCallback, useEffect, useRef, useState } from 'react';
import { hapticFeedback } from '../platform/canvasConnect';
import type { Fix } from '../ui/fix';
import { messageOf } from '../lib/errorText';

export type CheckOutcome =
  | { state: 'idle' }
  | { state: 'running' }
  | { state: 'passed'; line: string | null }
  | { state: 'failed'; fix: Fix };

/** An error that already says what the student should do. */
export class FixError extends Error {
  override name = 'FixError';
  constructor(readonly fix: Fix) {
    super(fix.title);
  }
}

/** Returned by a check that the student called off: it ends quietly. */
export const cancelled: unique symbol = Symbol('cancelled');
export type Cancelled = typeof cancelled;

export type CheckAnswer = 'busy' | 'cancelled' | 'passed' | 'failed';

function carriedFix(error: unknown): Fix | null {
  if (error instanceof FixError) return error.fix;
  if (error && typeof error === 'object' && 'fix' in error) {
    const fix = (error as { fix: unknown }).fix;
    if (fix && typeof fix === 'object' && typeof (fix as Fix).title === 'string') return fix as Fix;
  }
  return null;
}

/** The fix for any error: the one it carries, else its message as a sentence. */
export function fixOf(error: unknown): Fix {
  const carried = carriedFix(error);
  if (carried) return carried;
  const message = messageOf(error, () => '').trim();
  const text = message || "That didn't work";
  return { title: text.endsWith('.') ? text : `${text}.`, body: 'Try again.' };
}

export function useCheckRun() {
  const [outcome, setOutcome] = useState<CheckOutcome>({ state: 'idle' });
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const set = useCallback((next: CheckOutcome) => {
    if (mounted.current) setOutcome(next);
  }, []);

  const run = useCallback(
    async (task: () => Promise<string | null | undefined | void | Cancelled>): Promise<CheckAnswer> => {
      if (running.current) return 'busy';
      running.current = true;
      set({ state: 'running' });
      try {
        const answer = await task();
        if (answer === cancelled) {
          set({ state: 'idle' });
          return 'cancelled';
        }
        set({ state: 'passed', line: typeof answer === 'string' && answer ? answer : null });
        hapticFeedback('alignment');
        return 'passed';
      } catch (error) {
        set({ state: 'failed', fix: fixOf(error) });
        hapticFeedback('generic');
        return 'failed';
      } finally {
        running.current = false;
      }
    },
    [set],
  );

  const reset = useCallback(() => set({ state: 'idle' }), [set]);
  const fail = useCallback((fix: Fix) => set({ state: 'failed', fix }), [set]);

  return {
    outcome,
    run,
    reset,
    fail,
    busy: outcome.state === 'running',
    fix: outcome.state === 'failed' ? outcome.fix : null,
    line: outcome.state === 'passed' ? outcome.line : null,
    passed: outcome.state === 'passed',
  };
}

export type CheckRun = ReturnType<typeof useCheckRun>;

/** A form that opens and closes; closing it empties what was typed. */
export function useFieldToggle(initial = '') {
  const [open, setOpen] = useState(false);
  const [value, setValue] = useState(initial);
  const show = useCallback((start?: string) => {
    if (typeof start === 'string') setValue(start);
    setOpen(true);
  }, []);
  const hide = useCallback(() => {
    setOpen(false);
    setValue('');
  }, []);
  return { open, value, setValue, show, hide };
}

export type FieldToggle = ReturnType<typeof useFieldToggle>;

/** What a connection's form field takes from its toggle and check: cancelling also clears the outcome. */
export function fieldWiring(form: FieldToggle, check: CheckRun, submit: () => Promise<unknown>) {
  return {
    value: form.value,
    onChange: form.setValue,
    onSubmit: () => void submit(),
    busy: check.busy,
    onCancel: () => {
      form.hide();
      check.reset();
    },
  };
}

export const nowTickMs = 60_000;

/** The time now, renewed every minute for "ago" texts and expiry. */
export function useNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), nowTickMs);
    return () => clearInterval(timer);
  }, []);
  return now;
}
