// "Mark my work" beside a project's chat: which file to mark, or why it cannot be marked yet, and
// the status of the run it started.
import { useRef, useState } from 'react';
import { Button } from '../../../ui/button';
import type { MarkTarget } from '../run';
import { CompactSummary, type ShownResult } from './MarkingViews';
import { restoreFocus } from './restoreFocus';

export const needsRubricText = "Needs a rubric. Add one on the project's Brief tab.";
export const nothingToMarkText = 'Nothing to mark yet. Attach your work, or add it to the folder.';

/** Why the picker is off: the AI block first, then the rubric, then the files. */
export function pickerBlockedText(
  off: string | null,
  canMark: boolean,
  files: readonly string[],
): string | null {
  return off ?? (!canMark ? needsRubricText : files.length === 0 ? nothingToMarkText : null);
}

/** Where the work goes: the company of the provider the request goes to. */
export const pickerNote = (publisher: string | null) =>
  `Your work, the brief and the rubric go to ${publisher ?? 'your AI provider'}.`;

export function MarkDraftPicker({
  folder,
  canMark,
  files,
  busy,
  off,
  publisher,
  composer,
  onMark,
}: {
  folder: string;
  canMark: boolean;
  files: readonly string[];
  busy: boolean;
  /** The AI block sentence, or null. */
  off: string | null;
  publisher: string | null;
  composer?: HTMLElement | null;
  onMark: (target: MarkTarget, name: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const blocked = pickerBlockedText(off, canMark, files);
  const choose = (file: string) => {
    setOpen(false);
    onMark(file === 'draft.md' ? { kind: 'draft' } : { kind: 'file', path: `${folder}/${file}` }, file);
    restoreFocus(button.current, composer);
  };
  return (
    <div className="relative flex flex-col gap-1" data-slot="mark-draft-picker">
      <Button
        ref={button}
        size="sm"
        variant="outline"
        disabled={!!blocked || busy}
        aria-expanded={open}
        title={blocked ?? undefined}
        onClick={() => setOpen(!open)}
      >
        {busy ? 'Marking…' : 'Mark my work'}
      </Button>
      {blocked ? <span className="text-sm text-ink-3">{blocked}</span> : null}
      {open && !blocked ? (
        <div
          role="menu"
          aria-label="Mark which file?"
          className="flex flex-col gap-1 rounded-lg border border-line bg-surface p-2"
        >
          <span className="type-label text-ink-3">Mark which file?</span>
          {files.map((f) => (
            <Button
              key={f}
              role="menuitem"
              size="sm"
              variant="ghost"
              className="justify-start"
              onClick={() => choose(f)}
            >
              {f}
            </Button>
          ))}
          <span className="text-sm text-ink-3">{pickerNote(publisher)}</span>
        </div>
      ) : null}
    </div>
  );
}

export type MarkState =
  | { state: 'working'; target: string }
  | { state: 'failed'; target: string; error?: string | null }
  | { state: 'done'; target: string; result: ShownResult | null };

export function MarkingStatus({ mark }: { mark: MarkState }) {
  if (mark.state === 'working')
    return <p role="status" className="text-sm text-ink-2">{`Marking ${mark.target}, three samples…`}</p>;
  if (mark.state === 'failed' || !mark.result)
    return (
      <div role="alert" className="flex flex-col text-sm">
        <span className="font-semibold text-ink">{`Couldn't mark ${mark.target}`}</span>
        <span className="text-ink-2">
          {mark.state === 'failed' && mark.error ? mark.error : 'The marker returned nothing.'}
        </span>
      </div>
    );
  return (
    <div className="flex flex-col gap-2">
      <CompactSummary result={mark.result} />
      <span className="text-sm text-ink-3">
        Not saved. Open the project&apos;s Mark tab to keep this run.
      </span>
    </div>
  );
}
