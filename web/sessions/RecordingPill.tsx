// The recorder in the top bar: Record, then a live pill with the time, a details popover and
// Stop, and afterwards where the note went.
import { Popover } from '@base-ui/react/popover';
import { Mic } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { isDesktopApp } from '../bridge/ipc';
import { PageLink } from '../shell/PageLink';
import { paths, unitCodeOfPath } from '../shell/paths';
import { useHasPage } from '../shell/registry';
import { Button } from '../ui/button';
import { useStudyView } from '../shell/studyView';
import { RecordingDetails } from './RecordingDetails';
import { recorderStore, useRecorder, type Recorder } from './recorder';
import { recordingKindLabels } from './recordingNote';
import { durationText } from './recordings';

const savedShownMs = 12_000;

/** The page a note opens on: the notes library, else its unit's notes. */
function useNoteLink(path: string): string {
  const hasPage = useHasPage();
  if (hasPage(paths.brain(path))) return paths.brain(path);
  const unit = unitCodeOfPath(path);
  return unit ? paths.unitNotes(unit, path) : paths.brain(path);
}

function SavedNotice({ path, where, summarising }: { path: string; where: string; summarising: boolean }) {
  const to = useNoteLink(path);
  return (
    <span className="hidden items-center gap-1.5 type-caption text-ink-2 @3xl:inline-flex" role="status">
      Saved to {where}.
      <PageLink to={to} className="text-link underline-offset-2 hover:underline">
        Open
      </PageLink>
      {summarising ? <span>Vessa is writing the summary.</span> : null}
    </span>
  );
}

export function LiveRecordingPill({ recorder = recorderStore }: { recorder?: Recorder }) {
  const r = useRecorder(recorder);
  const units = useStudyView().units.map((u) => u.code);
  const [now, setNow] = useState(() => Date.now());
  const [open, setOpen] = useState(false);
  const commitTitle = useRef<() => void>(() => {});
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const label = r.title || (r.kind === 'other' ? 'Recording' : recordingKindLabels[r.kind]);
  return (
    <div
      role="group"
      aria-label="Recording"
      className="flex items-center gap-2 rounded-full bg-hover py-0.5 pr-0.5 pl-3"
    >
      <span aria-hidden className="size-2 animate-pulse rounded-full bg-urgent" />
      <span className="type-caption tabular-nums">{durationText((now - (r.startedAt ?? now)) / 1000)}</span>
      {r.audioStopped ? (
        <span
          className="hidden type-caption text-warn @3xl:inline"
          title="The audio stopped saving. The transcript continues."
        >
          Audio stopped<span className="sr-only"> The audio stopped saving. The transcript continues.</span>
        </span>
      ) : null}
      <Popover.Root
        open={open}
        onOpenChange={(next) => {
          if (!next) commitTitle.current();
          setOpen(next);
        }}
      >
        <Popover.Trigger
          title="Change what this is"
          className="max-w-48 truncate rounded-full px-2 py-1 type-control hover:bg-surface"
        >
          {label}
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Positioner side="bottom" align="end" sideOffset={8} className="z-50">
            <Popover.Popup
              className="rounded-xl bg-surface p-4 shadow-float outline-none"
              style={{ width: 'min(340px, calc(100vw - 24px))' }}
            >
              <RecordingDetails
                units={units}
                recorder={recorder}
                onCommitRef={(commit) => (commitTitle.current = commit)}
              />
            </Popover.Popup>
          </Popover.Positioner>
        </Popover.Portal>
      </Popover.Root>
      <Button size="sm" onClick={() => void r.stop()}>
        Stop
      </Button>
    </div>
  );
}

export function RecordingPill({
  available = isDesktopApp(),
  recorder = recorderStore,
}: {
  available?: boolean;
  recorder?: Recorder;
}) {
  const r = useRecorder(recorder);
  const [hiddenAt, setHiddenAt] = useState<number | null>(null);
  const savedAt = r.saved?.at ?? null;
  useEffect(() => {
    if (savedAt === null) return;
    const timer = setTimeout(() => setHiddenAt(savedAt), savedShownMs);
    return () => clearTimeout(timer);
  }, [savedAt]);
  if (!available) return null;
  if (r.status === 'recording') return <LiveRecordingPill recorder={recorder} />;
  const busy = r.status === 'starting' || r.status === 'stopping';
  const label = r.status === 'starting' ? 'Starting' : r.status === 'stopping' ? 'Saving' : 'Record';
  return (
    <div className="flex min-w-0 items-center gap-2">
      {r.saved && r.status === 'idle' && hiddenAt !== r.saved.at ? (
        <SavedNotice path={r.saved.path} where={r.saved.where} summarising={r.summarising} />
      ) : null}
      {r.unsaved ? (
        <span className="hidden items-center gap-1.5 type-caption text-urgent @3xl:inline-flex">
          Couldn't save the recording.
          <Button size="sm" variant="outline" onClick={() => void r.retrySave()}>
            Save again
          </Button>
        </span>
      ) : null}
      {r.error ? (
        <span
          role="alert"
          title={r.error}
          className="hidden max-w-64 truncate type-caption text-urgent @3xl:inline"
        >
          {r.error}
        </span>
      ) : null}
      <Button
        size="sm"
        variant="outline"
        disabled={busy}
        title={r.error ?? 'Record a lecture or a meeting'}
        aria-label={label}
        onClick={() => void r.start()}
      >
        <Mic aria-hidden className="size-4" />
        <span className="hidden @3xl:inline">{label}</span>
      </Button>
    </div>
  );
}
