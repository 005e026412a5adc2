// What is being recorded: kind, unit, week and title; every change renames the recording, which
// also moves its note when the note's place changes.
import { useEffect, useId, useState } from 'react';
import { Input, Label } from '../ui/field';
import { useRecorder, type Recorder, recorderStore } from './recorder';
import { recordingKindLabels, recordingKinds } from './recordingNote';

export function weekOfTyped(text: string): number | null {
  const digits = text.replace(/\D/g, '');
  const n = digits ? Number(digits) : NaN;
  return n >= 1 && n <= 13 ? n : null;
}

export function RecordingDetails({
  units,
  recorder = recorderStore,
  onCommitRef,
}: {
  units: readonly string[];
  recorder?: Recorder;
  /** Lets the popover commit the title as it closes. */
  onCommitRef?: (commit: () => void) => void;
}) {
  const r = useRecorder(recorder);
  const id = useId();
  const [title, setTitle] = useState(r.title);
  useEffect(() => setTitle(r.title), [r.title]);
  const commit = () => {
    if (title !== recorder.getState().title) void r.rename({ title });
  };
  onCommitRef?.(commit);
  const classKind = r.kind === 'lecture' || r.kind === 'tutorial';
  return (
    <div className="flex flex-col gap-3">
      <p className="type-label text-ink-2">What is this?</p>
      <div role="radiogroup" aria-label="Kind" className="flex flex-wrap gap-3">
        {recordingKinds.map((k) => (
          <label key={k} className="flex items-center gap-1.5 type-control">
            <input
              type="radio"
              name={`${id}-kind`}
              checked={r.kind === k}
              onChange={() => void r.rename({ kind: k })}
            />
            {recordingKindLabels[k]}
          </label>
        ))}
      </div>
      <div className="flex flex-col gap-1">
        <Label as="label" htmlFor={`${id}-unit`}>
          Unit
        </Label>
        <select
          id={`${id}-unit`}
          className="h-8 rounded-md border border-line bg-surface px-2 type-control"
          value={r.unit ?? ''}
          onChange={(e) =>
            void r.rename(e.target.value ? { unit: e.target.value } : { unit: null, week: null })
          }
        >
          <option value="">None</option>
          {units.map((u) => (
            <option key={u} value={u}>
              {u}
            </option>
          ))}
        </select>
      </div>
      {classKind && r.unit ? (
        <div className="flex flex-col gap-1">
          <Label as="label" htmlFor={`${id}-week`}>
            Week
          </Label>
          <Input
            id={`${id}-week`}
            inputMode="numeric"
            value={r.week === null ? '' : String(r.week)}
            onChange={(e) => void r.rename({ week: weekOfTyped(e.target.value) })}
          />
        </div>
      ) : null}
      <div className="flex flex-col gap-1">
        <Label as="label" htmlFor={`${id}-title`}>
          Title
        </Label>
        <Input
          id={`${id}-title`}
          placeholder={r.kind === 'meeting' ? 'Meeting' : 'Recording'}
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === 'Enter') commit();
          }}
        />
      </div>
    </div>
  );
}
