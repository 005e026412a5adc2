// The connection summary the status bar and the settings show, from the live study data, the
// calendar feed and the AI key check.
import { useCanvasFeed } from '../platform/canvasFeed';
import { useZaz } from '../study/data/ZazProvider';
import type { ConnectionsHealth } from '../shell/contracts/studyData';
import { useSlot } from '../shell/registry';
import { timeAgo } from '../lib/text';
import { connectionTone } from '../ui';

export interface HealthInput {
  live: {
    state: 'syncing' | 'empty' | 'live' | 'error';
    syncedAt: Date | null;
    ai: boolean;
    timetableError: string | null;
  };
  /** The calendar feed's store holds an error. */
  feedError?: boolean;
  /** A saved AI key was rejected by its check. */
  aiKeyRejected?: boolean;
}

export const canvasTone = (state: HealthInput['live']['state']) =>
  connectionTone({ configured: state !== 'empty', failing: state === 'error' });
export const timetableTone = (timetableError: string | null) =>
  connectionTone({ configured: true, failing: !!timetableError });
export const aiTone = (ai: boolean, rejected: boolean) =>
  connectionTone({ configured: ai || rejected, failing: rejected });

export function connectionsHealth(input: HealthInput, now: Date): ConnectionsHealth {
  const { live } = input;
  const tones: [string, string][] = [
    ['Canvas', canvasTone(live.state)],
    ['Timetable', timetableTone(live.timetableError)],
    ['Calendar feed', input.feedError ? 'attention' : 'off'],
    ['AI', aiTone(live.ai, !!input.aiKeyRejected)],
  ];
  const needs = tones.filter(([, t]) => t === 'attention').map(([n]) => n);
  if (needs.length) return { text: 'Needs attention', status: 'attention', needs };
  if (live.state === 'syncing') return { text: 'Syncing', status: 'syncing', needs };
  if (live.state === 'live')
    return {
      text: live.syncedAt ? `Synced ${timeAgo(live.syncedAt, now)}` : 'Connected',
      status: 'connected',
      needs,
    };
  return { text: 'Not connected', status: 'off', needs };
}

const noAiTone = () => 'off' as const;

export function useConnectionsHealth(now: Date): ConnectionsHealth {
  const zaz = useZaz();
  const feed = useCanvasFeed();
  const aiTone = (useSlot('useAiTone') ?? noAiTone)();
  return connectionsHealth(
    { live: zaz.live, feedError: !!feed?.error, aiKeyRejected: aiTone === 'attention' },
    now,
  );
}
