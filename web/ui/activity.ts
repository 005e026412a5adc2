// Whether the student has used the app lately. Looping decorations rest when nobody has touched
// the app for a while, so an app left open draws no frames: each frame of a small loop in a
// blurred bar costs the whole window's compositing.
import { useSyncExternalStore } from 'react';

/** How long after the last input the app counts as left alone. */
export const restAfterMs = 8000;

const inputs = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'] as const;
const listenOptions = { capture: true, passive: true } as const;

let recent = true;
let lastInput = 0;
let timer: ReturnType<typeof setTimeout> | undefined;
const listeners = new Set<() => void>();

function set(next: boolean) {
  if (recent === next) return;
  recent = next;
  for (const l of listeners) l();
}

// One timer for all input: a moving pointer only notes the time, and the timer looks again when it
// fires.
function arm(ms: number) {
  timer = setTimeout(() => {
    const left = lastInput + restAfterMs - performance.now();
    if (left > 0) arm(left);
    else {
      timer = undefined;
      set(false);
    }
  }, ms);
}

function onInput() {
  lastInput = performance.now();
  set(true);
  if (timer === undefined) arm(restAfterMs);
}

function subscribe(listener: () => void) {
  if (listeners.size === 0) {
    for (const type of inputs) window.addEventListener(type, onInput, listenOptions);
    // Opening counts as use: a view that appears moves for a while before it rests.
    onInput();
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size) return;
    for (const type of inputs) window.removeEventListener(type, onInput, listenOptions);
    clearTimeout(timer);
    timer = undefined;
    recent = true;
  };
}

/** True while the student has used the app within `restAfterMs`. */
export function useRecentInput(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => recent,
    () => true,
  );
}
