// The two layouts over one controller: the floating window beside the orb or the tray, and the
// panel docked under the notch.
import { ClipboardPaste, NotebookPen } from 'lucide-react';
import { upcomingEvents, clockTime } from '../agenda';
import { showMainWindow } from '../bridge';
import { OrbGlyph } from '../orb';
import { paths } from '../../shell/paths';
import { useSlot } from '../../shell/registry';
import type { Talk } from '../../shell/contracts/sessions';
import { Button, SegmentedControl, cn } from '../../ui';
import { AskArea } from './ask';
import type { PopoverController, PopoverPanelName } from './controller';
import { ReferenceDesk } from './desk';
import {
  DayStrip,
  Greeting,
  NextUp,
  PopoverDeadlines,
  RecordButton,
  RecordingBar,
  SaidLineView,
  WorkingOn,
  openInMain,
  useClock,
} from './panels';
import { ScreenHelp } from './screenHelp';
import { dropActionLabels, dropHint } from './texts';
import { Transcript } from './transcript';

function Header({
  c,
  talking,
  compact = false,
}: {
  c: PopoverController;
  talking: boolean;
  compact?: boolean;
}) {
  return (
    <header className="flex items-center gap-3">
      {talking ? null : <OrbGlyph state={c.chat.pending?.orb ?? 'breathing'} size={compact ? 36 : 56} />}
      <Greeting name={c.snapshot.name} className={compact ? 'type-section' : undefined} />
    </header>
  );
}

function Actions({ c, talk, end }: { c: PopoverController; talk: Talk | null; end: 'refs' | 'open' }) {
  const TalkButton = useSlot('TalkButton');
  const refsToggle = c.refs.length > 0 || c.view === 'refs';
  return (
    <div className="flex flex-wrap items-center gap-1">
      {talk && TalkButton && c.canAsk ? <TalkButton talk={talk} recording={c.recording !== null} /> : null}
      <RecordButton recording={c.recording} talking={talk?.on ?? false} onRecord={c.record} />
      <Button variant="ghost" size="sm" disabled={c.pasting} onClick={() => void c.paste()}>
        <ClipboardPaste aria-hidden="true" />
        {c.pasting ? 'Reading' : 'Paste link'}
      </Button>
      <Button variant="ghost" size="sm" disabled={c.draft.trim() === ''} onClick={c.note}>
        <NotebookPen aria-hidden="true" />
        Note this
      </Button>
      {c.canAsk ? <ScreenHelp onCapture={c.sendCapture} /> : null}
      {end === 'refs' && refsToggle ? (
        <Button variant="ghost" size="sm" onClick={c.toggleRefs}>
          {c.view === 'refs' ? 'Back to Vessa' : `References ${c.refs.length}`}
        </Button>
      ) : null}
      {end === 'open' ? (
        <Button variant="outline" size="sm" onClick={() => void showMainWindow()}>
          Open Lumora
        </Button>
      ) : null}
    </div>
  );
}

function Footnotes({ c }: { c: PopoverController }) {
  return (
    <>
      <SaidLineView said={c.said} />
      {c.chat.incognito ? <p className="text-xs text-ink-3">Incognito is on. Nothing is saved.</p> : null}
    </>
  );
}

/** The conversation's stage; its "Open" shows the assistant page in the main window. */
function Stage({ talk, compact = false }: { talk: Talk; compact?: boolean }) {
  const TalkStage = useSlot('TalkStage');
  if (!TalkStage) return null;
  const openAssistant = () => openInMain(paths.vessa());
  return (
    <div className="flex min-h-0 flex-1 flex-col justify-center overflow-y-auto" data-slot="talk-stage">
      <TalkStage talk={talk} compact={compact} onOpen={openAssistant} />
    </div>
  );
}

export function PopoverWindow({ c, talk = null }: { c: PopoverController; talk?: Talk | null }) {
  const helping = c.chat.live && c.canAsk;
  const talking = talk?.on ?? false;
  return (
    <div
      data-slot="popover-window"
      className="m-2 flex h-[calc(100vh-1rem)] flex-col gap-3 overflow-hidden rounded-2xl border border-edge bg-surface p-4 shadow-xl"
    >
      <Header c={c} talking={talking} />
      <hr className="border-edge" />
      {c.recording ? <RecordingBar recording={c.recording} onStop={c.stopRecording} /> : null}
      {talking ? null : (
        <>
          <WorkingOn
            unit={c.desk.unit}
            session={c.desk.session}
            source={c.desk.source}
            units={c.desk.units}
          />
          <section aria-label="Next up">
            <div className="mb-1 text-xs text-ink-3">Next up</div>
            <NextUp next={c.snapshot.next} loading={c.snapshot.loading} />
          </section>
        </>
      )}
      {talk && talking ? (
        <Stage talk={talk} />
      ) : c.view === 'refs' ? (
        <ReferenceDesk refs={c.refs} busy={c.desk.busy} canAsk={c.canAsk} />
      ) : (
        <Transcript chat={c.chat} docked={false} />
      )}
      {talking ? null : (
        <div className="mt-auto flex flex-col gap-2">
          <AskArea c={c} />
          <Actions c={c} talk={talk} end="refs" />
          <Footnotes c={c} />
        </div>
      )}
      <Button
        variant={helping ? 'outline' : 'default'}
        className="w-full"
        onClick={() => void showMainWindow()}
      >
        Open Lumora
      </Button>
    </div>
  );
}

function TodayList({ c, now }: { c: PopoverController; now: Date }) {
  const items = c.snapshot.today ?? [];
  // The next-up class is already shown above.
  const rows = upcomingEvents(items, now.getTime()).slice(c.snapshot.next?.kind === 'class' ? 1 : 0);
  return (
    <section aria-label="Today" className="flex flex-col gap-2">
      <div className="text-xs text-ink-3">Today</div>
      <DayStrip items={items} now={now} units={c.desk.units} />
      <ul className="flex flex-col gap-1 text-sm">
        {rows.map((i) => (
          <li key={`${i.kind}-${i.start}-${i.title}`} className="flex gap-2">
            <span className="text-ink-3 tabular-nums">{clockTime(i.start)}</span>
            <span className="truncate text-ink">
              {i.kind === 'block' ? `Study block: ${i.title}` : i.title}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function DropOverlay({ c }: { c: PopoverController }) {
  if (!c.dragOver) return null;
  const labels = dropActionLabels(c.desk.unit, c.canAsk);
  const tile = (label: string, lit: boolean) => (
    <div
      data-lit={lit || undefined}
      className={cn(
        'flex flex-1 items-center justify-center rounded-2xl border-2 border-dashed text-lg',
        lit ? 'border-action bg-action-tint text-ink' : 'border-edge text-ink-3',
      )}
    >
      {label}
    </div>
  );
  return (
    <div className="absolute inset-0 z-10 flex gap-3 bg-black/80 p-4" data-slot="drop-overlay">
      {tile(labels.file, c.dragOver === 'file' || !c.canAsk)}
      {labels.ask ? tile(labels.ask, c.dragOver === 'ask') : null}
    </div>
  );
}

export function PopoverPanel({ c, talk = null }: { c: PopoverController; talk?: Talk | null }) {
  const now = useClock();
  const talking = talk?.on ?? false;
  const options: { value: PopoverPanelName; label: string }[] = [
    { value: 'due', label: 'Due soon' },
    { value: 'chat', label: 'Vessa' },
  ];
  if (c.refs.length > 0 || c.panel === 'refs')
    options.push({ value: 'refs', label: `References ${c.refs.length}` });
  return (
    <div
      data-slot="popover-panel"
      data-theme="dark"
      className="relative flex h-screen flex-col gap-3 bg-black p-4 text-ink"
    >
      <div className="grid min-h-0 flex-1 grid-cols-2 gap-4">
        <div className="flex min-h-0 flex-col gap-3">
          <Header c={c} talking={false} compact />
          <WorkingOn
            unit={c.desk.unit}
            session={c.desk.session}
            source={c.desk.source}
            units={c.desk.units}
            compact
          />
          <section aria-label="Next up">
            <NextUp next={c.snapshot.next} loading={c.snapshot.loading} />
          </section>
          <TodayList c={c} now={now} />
        </div>
        <div className="flex min-h-0 flex-col gap-2">
          {c.recording ? <RecordingBar recording={c.recording} onStop={c.stopRecording} compact /> : null}
          <SegmentedControl
            label="Show"
            tone="quiet"
            size="sm"
            value={c.panel}
            options={options}
            onChange={c.setPanel}
          />
          {talk && talking ? (
            <Stage talk={talk} compact />
          ) : c.panel === 'due' ? (
            <>
              <PopoverDeadlines due={c.snapshot.due ?? []} loading={c.snapshot.loading} />
              <p className="rounded-lg border border-dashed border-edge p-2 text-xs text-ink-3">
                {dropHint(c.desk.unit, c.canAsk)}
              </p>
            </>
          ) : c.panel === 'chat' ? (
            <Transcript chat={c.chat} docked />
          ) : (
            <ReferenceDesk refs={c.refs} busy={c.desk.busy} canAsk={c.canAsk} />
          )}
        </div>
      </div>
      {talking ? null : (
        <div className="flex flex-col gap-2">
          <AskArea c={c} />
          <Actions c={c} talk={talk} end="open" />
          <Footnotes c={c} />
        </div>
      )}
      <DropOverlay c={c} />
    </div>
  );
}
