import { useEffect, useRef } from 'react';

/** Follows one companion event for the component's life, also when it unmounts before registering. */
export function useEvent<T>(
  subscribe: (handler: (payload: T) => void) => Promise<() => void>,
  handler: (payload: T) => void,
) {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    let live = true;
    let stop: (() => void) | undefined;
    void subscribe((p) => latest.current(p)).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    return () => {
      live = false;
      stop?.();
    };
  }, [subscribe]);
}
