// The connection summary the status bar and the settings show, from the live study data, the
// calendar feed and the AI key check.
import { useCanvasFeed } from '../study/canvasFeed';
import { useZaz } from '../study/ZazProvider';
import type { ConnectionsHealth } from '../shell/contracts/studyData';
import { useSlot } from '../shell/registry';
import { connectionsHealth } from './calendarRules';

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
