// The board the Study page shows before a mode is picked: the week, the ways to study with what
// each has waiting, and how slides and notes get in.
import { useEffect, useRef, useState, type DragEvent } from 'react';
import {
  BookOpen,
  Brain,
  ClipboardList,
  FileUp,
  GraduationCap,
  Layers,
  MessageCircle,
  Presentation,
  type LucideIcon,
} from 'lucide-react';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { words } from '../platform/words';
import { Button, cn } from '../ui';
import { canvasFilesStateText, studyDropHints, studyModes, syncedWhen, type StudyMode } from './study';
import type { CanvasWeeks } from './useUnitCanvasWeeks';
import type { ImportBatch } from '../shell/contracts/noteImport';
import { collectDropped } from '../notes/import/drop';
import { importAccept, pickedFiles } from '../notes/import/filter';

const modeIcons: Record<StudyMode, LucideIcon> = {
  lecture: Presentation,
  tutorial: ClipboardList,
  exam: GraduationCap,
  flashcards: Layers,
  assignment: BookOpen,
  dump: FileUp,
  talk: MessageCircle,
  memorise: Brain,
};

export function WeekCard({ week, line }: { week: number; line?: string | null }) {
  return (
    <div
      data-slot="week-card"
      role="img"
      aria-label={`Week ${week} of 13.${line ? ` ${line}` : ''}`}
      className="hidden flex-col gap-1 rounded-lg border border-line p-4 sm:flex"
    >
      <span className="text-sm text-ink-3">Week of semester</span>
      <span className="flex items-baseline gap-1">
        <span className="type-hero">{week}</span>
        <span className="text-ink-3">of 13</span>
      </span>
      {line ? <span className="text-sm text-ink-2">{line}</span> : null}
    </div>
  );
}

export function ModeCard({
  mode,
  label,
  status,
  disabled,
  onPick,
}: {
  mode: StudyMode;
  label: string;
  status: string;
  disabled?: boolean;
  onPick: () => void;
}) {
  const Icon = modeIcons[mode];
  return (
    <button
      type="button"
      data-mode={mode}
      disabled={disabled}
      onClick={onPick}
      className={cn(
        'flex items-start gap-3 rounded-lg border border-line p-3 text-start hover:bg-hover focus-visible:outline-2 focus-visible:outline-action',
        disabled && 'opacity-60 hover:bg-transparent',
      )}
    >
      <Icon className="mt-0.5 size-5 shrink-0 text-ink-2" aria-hidden="true" />
      <span className="flex flex-col">
        <span className="font-semibold">{label}</span>
        <span className="text-sm text-ink-2">{status}</span>
      </span>
    </button>
  );
}

/** The minute clock behind "Synced 5 min ago". */
function useMinute(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

export function GetMaterialsIn({
  unit,
  canvas,
  connected,
  syncing,
  syncedAt,
  onSync,
  onImport,
}: {
  unit: string;
  canvas: CanvasWeeks;
  connected: boolean;
  syncing: boolean;
  syncedAt: Date | null;
  onSync: () => void;
  onImport: ((batch: ImportBatch) => void) | null;
}) {
  const now = useMinute();
  const files = useRef<HTMLInputElement>(null);
  const folder = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const picked = (input: HTMLInputElement) => {
    const raws = pickedFiles(input.files ?? []);
    // The same file picked again is a new batch.
    input.value = '';
    if (raws.length > 0) onImport?.({ raws, hidden: 0, packages: 0 });
  };
  const drop = (e: DragEvent) => {
    e.preventDefault();
    setOver(false);
    if (!onImport) return;
    void collectDropped(e.dataTransfer).then(({ raws, hidden, packages }) => {
      if (raws.length > 0 || hidden > 0 || packages > 0) onImport({ raws, hidden, packages });
    });
  };
  const sync = syncing ? 'Syncing' : syncedAt ? `Synced ${syncedWhen(syncedAt, now)}` : 'Not synced yet';
  return (
    <section aria-labelledby="materials-title" data-slot="get-materials-in" className="flex flex-col gap-3">
      <h3 id="materials-title" className="type-section">
        Get your slides and notes in
      </h3>
      <div className="grid gap-3 md:grid-cols-2">
        <div className="flex flex-col gap-1 rounded-lg border border-line p-3">
          <h4 className="font-semibold">From Canvas, automatic</h4>
          <p className="text-sm text-ink-2">
            Slides, readings and questions arrive on their own each time Lumora syncs.
          </p>
          {connected ? (
            <>
              <p className="text-sm" data-slot="canvas-files">
                {canvasFilesStateText(canvas.files, canvas.state === 'off' ? 'off' : canvas.state)}
                {' · '}
                {sync}
              </p>
              <Button size="sm" variant="outline" className="self-start" disabled={syncing} onClick={onSync}>
                {syncing ? 'Syncing' : 'Sync now'}
              </Button>
            </>
          ) : (
            <>
              <p className="text-sm font-semibold">Canvas is not connected</p>
              <p className="text-sm text-ink-2">Connect it once and this fills in by itself.</p>
              <PageLink to={paths.settings('connections')} className="text-sm">
                Open Connections
              </PageLink>
            </>
          )}
        </div>
        <div
          data-slot="study-drop"
          onDragOver={(e) => {
            if (!onImport) return;
            e.preventDefault();
            setOver(true);
          }}
          onDragLeave={() => setOver(false)}
          onDrop={drop}
          className={cn(
            'flex flex-col gap-2 rounded-lg border border-dashed border-line p-3',
            over && 'border-action bg-action-tint',
          )}
        >
          <h4 className="font-semibold">Add your own</h4>
          <p className="text-sm text-ink-2">
            {`Drag slides, PDFs, notes or a whole folder here, or press Add files. Lumora files them under the right week in your notes folder. They stay on ${words.yourComputer}.`}
          </p>
          {onImport ? (
            <div className="flex flex-wrap gap-2">
              <Button size="sm" variant="outline" onClick={() => files.current?.click()}>
                Add files
              </Button>
              <Button size="sm" variant="outline" onClick={() => folder.current?.click()}>
                Add a folder
              </Button>
              <input
                ref={files}
                type="file"
                multiple
                accept={importAccept}
                aria-label={`Files to add to ${unit}`}
                className="hidden"
                onChange={(e) => picked(e.currentTarget)}
              />
              <input
                ref={(el) => {
                  folder.current = el;
                  // A folder picker is a file input told to take directories.
                  el?.setAttribute('webkitdirectory', '');
                }}
                type="file"
                aria-label={`Folder to add to ${unit}`}
                className="hidden"
                onChange={(e) => picked(e.currentTarget)}
              />
            </div>
          ) : null}
          <p className="text-sm text-ink-3">PDF, Word, PowerPoint, text, Markdown and pictures.</p>
        </div>
      </div>
      <details className="text-sm">
        <summary className="cursor-pointer">How it works</summary>
        <ol className="mt-2 list-decimal ps-5">
          {studyDropHints.map((hint) => (
            <li key={hint}>{hint}</li>
          ))}
        </ol>
      </details>
    </section>
  );
}

export function StudyStage({
  unit,
  week,
  nextLine,
  statusOf,
  available,
  onPick,
  materials,
}: {
  unit: string;
  week: number;
  nextLine: string;
  statusOf: (mode: StudyMode) => string;
  available: (mode: StudyMode) => boolean;
  onPick: (mode: StudyMode) => void;
  materials: React.ReactNode;
}) {
  return (
    <div data-slot="study-stage" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex flex-col gap-1">
          <p className="text-sm text-ink-3">{`${unit} · Week ${week}`}</p>
          <h2 className="type-title">What are you studying?</h2>
        </div>
        <WeekCard week={week} line={nextLine} />
      </div>
      <div role="group" aria-label="Ways to study" className="grid gap-2 sm:grid-cols-2 lg:grid-cols-4">
        {studyModes.map((m) => (
          <ModeCard
            key={m.id}
            mode={m.id}
            label={m.label}
            status={statusOf(m.id)}
            disabled={!available(m.id)}
            onPick={() => onPick(m.id)}
          />
        ))}
      </div>
      {materials}
    </div>
  );
}
