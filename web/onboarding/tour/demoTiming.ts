// The clock arithmetic of the tour's demo scenes: the typing rhythm and the transcript's words.

/** The delay before character n shows: longer after a space, uneven otherwise. */
export function charDelay(text: string, n: number): number {
  return n > 0 && text[n - 1] === ' ' ? 95 : 58 + ((n * 37) % 23);
}

/** When the typing of a line that starts at `start` ends. */
export function typingEnd(text: string, start: number): number {
  let t = start;
  for (let n = 0; n < text.length; n++) t += charDelay(text, n);
  return t;
}

/** How many characters of a line that starts at `start` show at time t. */
export function typedCount(text: string, start: number, t: number): number {
  let at = start;
  for (let n = 0; n < text.length; n++) {
    at += charDelay(text, n);
    if (at > t) return n;
  }
  return text.length;
}

/** The start of each line, each one 380 ms after the one before has finished typing. */
export function lineStarts(lines: readonly string[], first: number, pause = 380): number[] {
  const starts: number[] = [];
  let at = first;
  for (const line of lines) {
    starts.push(at);
    at = typingEnd(line, at) + pause;
  }
  return starts;
}

/** The words of a spoken line shown at time t: the first at its start, one more every 260 ms. */
export function spokenWords(text: string, start: number, t: number): string {
  if (t < start) return '';
  const words = text.split(' ');
  return words.slice(0, Math.min(words.length, 1 + Math.floor((t - start) / 260))).join(' ');
}
