// The line under a class in Next up: whether the week's notes are started.
import type { SessionStream } from './sessionRecord';
import { sessionHasWork } from './sessionRecord';
import { sessionStore, useSessionsState } from './sessionStore';
import { sessionKey } from './sessionRecord';

export function weekStatusLine(week: number, notesStarted: boolean): string {
  return `Week ${week}: ${notesStarted ? 'notes started' : 'no notes yet'}`;
}

export function WeekStatusLine({
  unit,
  week,
  stream,
}: {
  unit: string;
  week: number;
  stream: SessionStream;
}) {
  const state = useSessionsState(sessionStore());
  const started = sessionHasWork(state.map[sessionKey(unit.toUpperCase(), stream, week)]);
  return <p className="text-sm text-ink-2">{weekStatusLine(week, started)}</p>;
}
