import { useCallback } from 'react';
import { useSearchParams } from 'react-router';

/** The notifications' two readers; opening one closes the other. */
const exclusive: Record<string, string> = { read: 'message', message: 'read' };

/** A search parameter of the page address, changed with the history entry replaced. */
export function useSelectedParam(name = 'id') {
  const [params, setParams] = useSearchParams();
  const id = params.get(name);
  const open = useCallback(
    (value: string) =>
      setParams(
        (prev) => {
          const next = new URLSearchParams(prev);
          next.set(name, value);
          if (exclusive[name]) next.delete(exclusive[name]);
          return next;
        },
        { replace: true },
      ),
    [name, setParams],
  );
  const close = useCallback(
    () =>
      setParams(
        (prev) => {
          const next = new URLSearchParams(prev);
          next.delete(name);
          return next;
        },
        { replace: true },
      ),
    [name, setParams],
  );
  return { id, open, close };
}
