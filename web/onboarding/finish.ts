// What the last setup step says about each connection: working, needing attention or off.
import { savedNotChecked, type ConnectionTone } from '../ui/status';
import { canvasTone } from '../study/data/essentials';
import { tokenExpiryState } from '../platform/tokenExpiry';
import { isTokenRejected } from '../platform/canvasAdvice';

import { isConnected, setupConnections, type SetupConnection, type SetupLive, type SetupStep } from './setup';

/** The part of the study data the finish step reads; null outside the study-data provider. */
export interface FinishAppData {
  canvasConfigured: boolean;
  state: 'syncing' | 'empty' | 'live' | 'error';
  ai: boolean;
  vault: unknown;
  timetable: boolean;
  timetableError: unknown;
  /** The last sync's failure, and when one last passed. */
  error?: string | null;
  syncedAt?: Date | null;
  /** The active AI key's last check could not reach its provider. */
  aiUnchecked?: boolean;
}

export interface FinishLine {
  id: SetupConnection;
  label: string;
  step: SetupStep;
  status: ConnectionTone;
  /** What stays missing, only while not connected. */
  missing: string | null;
  /** The status in words when the tone's own label would say too little. */
  statusText: string | null;
  /** Whether the line links back to its step. */
  setUp: boolean;
}

function connected(id: SetupConnection, live: SetupLive, data: FinishAppData | null): boolean {
  if (isConnected(id, live)) return true;
  if (!data) return false;
  switch (id) {
    case 'canvas':
      return data.canvasConfigured;
    case 'timetable':
      return data.timetable;
    case 'notes':
      return !!data.vault;
    case 'ai':
      return data.ai;
  }
}

/** A saved token or key that no check has yet confirmed. */
function unchecked(id: SetupConnection, data: FinishAppData | null): boolean {
  if (!data) return false;
  if (id === 'canvas') return data.state === 'error' && !data.syncedAt && !isTokenRejected(data.error ?? '');
  return id === 'ai' && data.aiUnchecked === true;
}

function attention(id: SetupConnection, data: FinishAppData | null, expiry: string | null, now: Date) {
  if (id === 'canvas') return data?.state === 'error' || tokenExpiryState(expiry, now).kind === 'expired';
  if (id === 'timetable') return !!data?.timetableError;
  return false;
}

/** One line per connection, in the order of the connections table. */
export function finishLines(
  live: SetupLive,
  data: FinishAppData | null,
  expiry: string | null,
  now: Date,
): FinishLine[] {
  return setupConnections.map((c) => {
    const on = connected(c.id, live, data);
    const untested = on && unchecked(c.id, data);
    const status: ConnectionTone = !on
      ? 'off'
      : untested || attention(c.id, data, expiry, now)
        ? 'attention'
        : 'connected';
    return {
      id: c.id,
      label: c.label,
      step: c.step,
      status,
      missing: on ? null : c.missingWithout,
      statusText: untested ? savedNotChecked : null,
      setUp: status !== 'connected',
    };
  });
}

/** The essentials bar's three statuses (deadlines, timetable, notes folder) from the study data. */
export function finishEssentials(data: FinishAppData | null, live: SetupLive): ConnectionTone[] {
  const canvas = canvasTone(data?.state);
  const hasTimetable = live.timetable || !!data?.timetable;
  const timetable: ConnectionTone = !hasTimetable ? 'off' : data?.timetableError ? 'attention' : 'connected';
  const notes: ConnectionTone = live.vault || data?.vault ? 'connected' : 'off';
  return [canvas, timetable, notes];
}
