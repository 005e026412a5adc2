// Dictation into a text box: the service's availability, the recognised text after what was
// already typed, a running timer, and a stop whenever the box goes away.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useSlot } from '../../shell/registry';
import { availabilityProblem, dictatedText, dictationErrorText, dictationPrefix } from './rules';

export interface BoxDictation {
  /** Whether the box offers a Dictate button at all. */
  offered: boolean;
  dictating: boolean;
  seconds: number;
  error: string | null;
  clearError: () => void;
  start: () => Promise<void>;
  stop: () => Promise<void>;
}

export function useBoxDictation(value: string, onChange: (text: string) => void): BoxDictation {
  const service = useSlot('dictation');
  const [availability, setAvailability] = useState<string | null>(null);
  const [dictating, setDictating] = useState(false);
  const [seconds, setSeconds] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const session = useRef<{ stop: () => Promise<void> } | null>(null);
  const live = useRef(true);
  const latest = useRef({ value, onChange });
  latest.current = { value, onChange };

  const check = useCallback(async () => {
    if (!service) return 'not_supported';
    const a = await service.availability().catch(() => 'not_supported');
    if (live.current) setAvailability(a);
    return a;
  }, [service]);

  useEffect(() => {
    live.current = true;
    void check();
    return () => {
      live.current = false;
      const s = session.current;
      session.current = null;
      void s?.stop().catch(() => {});
    };
  }, [check]);

  useEffect(() => {
    if (!dictating) return;
    setSeconds(0);
    const timer = setInterval(() => setSeconds((s) => s + 1), 1000);
    return () => clearInterval(timer);
  }, [dictating]);

  const stop = useCallback(async () => {
    const s = session.current;
    session.current = null;
    setDictating(false);
    await s?.stop().catch(() => {});
  }, []);

  const start = useCallback(async () => {
    if (!service || session.current) return;
    setError(null);
    const a = availability ?? (await check());
    const problem = availabilityProblem(a);
    if (problem) return setError(problem);
    const busy = service.busyText();
    if (busy) return setError(busy);
    const before = dictationPrefix(latest.current.value);
    const segments = new Map<string, string>();
    let ended = false;
    try {
      const s = await service.start({
        locale: 'en-AU',
        onSegment: (segment) => {
          if (ended) return;
          segments.set(segment.id, segment.text);
          latest.current.onChange(dictatedText(before, segments));
        },
        onError: (code) => {
          if (ended) return;
          ended = true;
          setError(dictationErrorText(code));
          void stop();
        },
      });
      if (!live.current || ended) {
        void s.stop().catch(() => {});
        return;
      }
      session.current = {
        stop: () => {
          ended = true;
          return s.stop();
        },
      };
      setDictating(true);
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : 'Dictation could not start');
      void check();
    }
  }, [service, availability, check, stop]);

  return {
    offered: !!service && availability !== null && availability !== 'not_supported',
    dictating,
    seconds,
    error,
    clearError: () => setError(null),
    start,
    stop,
  };
}
