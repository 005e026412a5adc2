// Whether the student has used the app lately. Looping decorations rest when nobody has touched
// the app for a while, so an app left open draws no frames: each frame of a small loop in a
// blurred bar costs the whole window's compositing.
import { createStore, useStore } from '../lib/store';

/** How long after the last input the app counts as left alone. */
export const restAfterMs = 8000;

const inputs = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'] as const;
const listenOptions = { capture: true, passive: true } as const;

let lastInput = 0;
let timer: ReturnType<typeof setTimeout> | undefined;

// One timer for all input: a moving pointer only notes the time, and the timer looks again when it
// fires.
function arm(ms: number) {
  timer = setTimeout(() => {
    const left = lastInput + restAfterMs - performance.now();
    if (left > 0) arm(left);
    else {
      timer = undefined;
      recent.set(false);
    }
  }, ms);
}

function onInput() {
  lastInput = performance.now();
  recent.set(true);
  if (timer === undefined) arm(restAfterMs);
}

// Input is heard only while something reads the store.
const recent = createStore(true, {
  follow() {
    for (const type of inputs) window.addEventListener(type, onInput, listenOptions);
    // Opening counts as use: a view that appears moves for a while before it rests.
    onInput();
    return () => {
      for (const type of inputs) window.removeEventListener(type, onInput, listenOptions);
      clearTimeout(timer);
      timer = undefined;
      recent.set(true);
    };
  },
});

/** True while the student has used the app within `restAfterMs`. */
export function useRecentInput(): boolean {
  return useStore(recent);
}
