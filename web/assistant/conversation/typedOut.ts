// The compact header's suggestions, typed out one at a time.
import type { Starter } from './scope';
import { starterAsText } from './scope';

export const typedTiming = { typeMs: 38, holdMs: 2200, eraseMs: 14, gapMs: 260 } as const;

/** The starters worth typing out: texts of three words or more that do not wait for more. */
export function typedSuggestions(starters: readonly Starter[]): { text: string; shown: string }[] {
  return starters.flatMap((s) =>
    'text' in s && !/\s$/.test(s.text) && s.text.trim().split(/\s+/).length >= 3
      ? [{ text: s.text, shown: starterAsText(s.text) }]
      : [],
  );
}

/** What is on screen `ms` into the cycle of typing, holding, erasing and pausing over the texts. */
export function typedFrame(texts: readonly string[], ms: number): { index: number; text: string } {
  if (!texts.length) return { index: 0, text: '' };
  const { typeMs, holdMs, eraseMs, gapMs } = typedTiming;
  const lengths = texts.map((t) => t.length * typeMs + holdMs + t.length * eraseMs + gapMs);
  let left = ms % lengths.reduce((a, b) => a + b, 0);
  for (let i = 0; i < texts.length; i++) {
    const t = texts[i];
    if (left >= lengths[i]) {
      left -= lengths[i];
      continue;
    }
    if (left < t.length * typeMs) return { index: i, text: t.slice(0, Math.floor(left / typeMs) + 1) };
    left -= t.length * typeMs;
    if (left < holdMs) return { index: i, text: t };
    left -= holdMs;
    if (left < t.length * eraseMs)
      return { index: i, text: t.slice(0, t.length - Math.floor(left / eraseMs) - 1) };
    return { index: i, text: '' };
  }
  return { index: 0, text: '' };
}
