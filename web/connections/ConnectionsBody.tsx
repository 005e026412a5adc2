// The Connections section: the diagram above, then the rows in their groups. The wizard shows
// the same rows flat, without the diagram.

import { useCanvasFeed } from '../platform/canvasFeed';
import { useZaz } from '../study/data/ZazProvider';
import type { ConnectionTone } from '../ui/status';
import { SettingsGroup } from '../ui/settingsControls';
import { canvasTone } from '../study/data/essentials';
import { useSettingsSection, useSlot } from '../shell/registry';
import { firstAttention, FirstAttentionContext } from './attention';
import { CanvasConnection } from './canvas';
import { ConnectionsFlow, type FlowItem } from './ConnectionsFlow';
import { CanvasFeedConnection } from './feed';
import { NotesFolderConnection } from './notes';
import { TimetableConnection } from './timetable';
import { words } from '../platform/words';

const noAiTone = () => 'off' as const;

export function ConnectionsBody({ flat = false }: { flat?: boolean }) {
  const zaz = useZaz();
  const feed = useCanvasFeed();
  const AiConnection = useSettingsSection('aiConnection');
  const ai = (useSlot('useAiTone') ?? noAiTone)();
  const canvas = canvasTone(zaz.live.state);
  const timetable: ConnectionTone = !zaz.timetable
    ? 'off'
    : zaz.live.timetableError
      ? 'attention'
      : 'connected';
  const feedTone: ConnectionTone = !feed ? 'off' : feed.error ? 'attention' : 'connected';
  const first = flat
    ? null
    : firstAttention({
        canvas,
        timetableStored: !!zaz.timetable,
        timetableError: zaz.live.timetableError,
        feedError: feed?.error ?? null,
        ai,
      });
  const items: FlowItem[] = [
    { service: 'canvas', label: 'Canvas', state: canvas },
    { service: 'timetable', label: 'Timetable', state: timetable },
    { service: 'canvas-feed', label: 'Calendar feed', state: feedTone },
    { service: 'notes', label: 'Notes', state: zaz.live.vault ? 'connected' : 'off' },
    { service: 'anthropic', label: 'Claude', state: ai },
  ];
  return (
    <FirstAttentionContext.Provider value={first}>
      <div data-slot="connections-body" className="flex flex-col gap-(--gap-group)">
        {flat ? null : <ConnectionsFlow items={items} />}
        <SettingsGroup label="Your zaz" flat={flat}>
          <CanvasConnection flat={flat} />
          <TimetableConnection flat={flat} />
          <CanvasFeedConnection flat={flat} />
        </SettingsGroup>
        <SettingsGroup label={words.ThisComputer} flat={flat}>
          <NotesFolderConnection flat={flat} />
        </SettingsGroup>
        {AiConnection ? (
          <SettingsGroup label="AI" flat={flat}>
            <AiConnection flat={flat} primary={first === 'ai'} />
          </SettingsGroup>
        ) : null}
      </div>
    </FirstAttentionContext.Provider>
  );
}
