// The connection summary the status bar and the settings show, from the live study data, the
// calendar feed and the AI key check.
import { settingsSeams } from '../settings/seams';
import { useCanvasFeed } from '../platform/canvasFeed';
import { useZaz } from '../study/data/ZazProvider';
import type { ConnectionsHealth } from '../shell/pieces/studyData';
import { connectionsHealth } from './calendarRules';

export function useConnectionsHealth(now: Date): ConnectionsHealth {
  const zaz = useZaz();
  const feed = useCanvasFeed();
  const aiTone = settingsSeams.useAiTone();
  return connectionsHealth(
    { live: zaz.live, feedError: !!feed?.error, aiKeyRejected: aiTone === 'attention' },
    now,
  );
}
