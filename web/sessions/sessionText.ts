// Small texts shared by the session screens.
import type { MadeFrom } from './sessionRecord';

/** One name alone, two joined with "and", three as "a, b and c". */
export function joinNames(names: readonly string[]): string {
  if (names.length <= 1) return names[0] ?? '';
  return `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

export function madeFromLine(from: MadeFrom): string {
  const names = [
    from.document ?? null,
    from.notes ? 'your notes' : null,
    from.transcript ? 'the transcript' : null,
  ].filter((n): n is string => !!n);
  return names.length > 0 ? `Made from ${joinNames(names)}.` : '';
}

export const wordCountText = (n: number) => (n === 1 ? '1 word' : `${n.toLocaleString('en-AU')} words`);
