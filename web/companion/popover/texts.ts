// The popover's time-dependent words.

/** "Good morning" before noon, "Good afternoon" before six, else "Good evening"; then the name. */
export function greeting(now: Date, name: string | null | undefined): string {
  const h = now.getHours();
  const part = h < 12 ? 'Good morning' : h < 18 ? 'Good afternoon' : 'Good evening';
  return name ? `${part}, ${name}` : part;
}

/** A recording's length: h:mm:ss from an hour on, else m:ss. */
export function recordingClock(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

/** The recording bar's time: what the recorder is doing, or how long it has run. */
export function recordingTime(status: string, startedAt: number, now: number): string {
  if (status === 'starting') return 'Starting';
  if (status === 'stopping') return 'Saving';
  return recordingClock(now - startedAt);
}

/** The line under the citation buttons, for references that lack fields a citation needs. */
export function incompleteLine(n: number): string {
  return `${n === 1 ? 'One page' : `${n} pages`} did not say everything a citation needs. The sheet marks them either way.`;
}

/** The hint under the docked deadlines. */
export function dropHint(unit: string | null, canAsk: boolean): string {
  const where = unit ?? 'your notes';
  return `Drop a file here to file it under ${where}${
    canAsk ? ', or to ask Vessa about it. Nothing is sent until you press Send.' : '.'
  }`;
}

/** The two actions for a dropped file. */
export function dropActionLabels(unit?: string | null, canAsk = true): { file: string; ask?: string } {
  const file = unit ? `File to ${unit}` : 'File to your notes';
  return canAsk ? { file, ask: 'Ask Vessa about it' } : { file };
}
