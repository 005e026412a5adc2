import { useId, useState } from 'react';
import { Check } from 'lucide-react';
import { Button, cn } from '../ui';
import { canvasHosts, type CanvasHost } from '../platform/canvasHosts';
import {
  defaultUniversity,
  joinList,
  universities,
  useUniversity,
  type University,
} from '../study/terms/universities';

export { defaultUniversity, useUniversity };

/** Universities with a timetable entry and a platform row: shown as cards. */
export const pickerCards: readonly { university: University; host: CanvasHost }[] = universities.flatMap(
  (university) => {
    const host = canvasHosts.find((row) => row.id === university.id);
    return university.timetable && host ? [{ university, host }] : [];
  },
);

const otherHosts = canvasHosts.filter((row) => !pickerCards.some((card) => card.host.id === row.id));

const timetableShorts = universities.filter((u) => u.timetable).map((u) => u.short);

export interface UniversityPickerProps {
  picked: string | null;
  onPick: (row: CanvasHost) => void;
  disabled?: boolean;
}

export function UniversityPicker({ picked, onPick, disabled = false }: UniversityPickerProps) {
  const pickedIsCard = pickerCards.some((card) => card.host.id === picked);
  const [showOthers, setShowOthers] = useState(false);
  const selectId = useId();
  const othersShown = showOthers || !pickedIsCard;

  return (
    <div data-slot="university-picker" className="flex flex-col gap-3">
      <div role="radiogroup" aria-label="Your university" className="grid grid-cols-3 gap-2">
        {pickerCards.map(({ university, host }) => {
          const checked = host.id === picked;
          return (
            <button
              key={host.id}
              type="button"
              role="radio"
              aria-checked={checked}
              disabled={disabled}
              data-state={checked ? 'checked' : 'unchecked'}
              onClick={() => onPick(host)}
              className={cn(
                'relative flex flex-col items-start gap-1 rounded-lg border border-line bg-surface p-3 text-left',
                checked && 'border-ink-1',
              )}
            >
              <span className="font-semibold text-ink-1">{university.short}</span>
              <span className="text-sm text-ink-2">{host.name}</span>
              {checked ? <Check aria-hidden="true" className="absolute top-2 right-2 size-4" /> : null}
            </button>
          );
        })}
      </div>
      {othersShown ? (
        <div className="flex flex-col gap-1">
          <label htmlFor={selectId} className="text-sm font-medium text-ink-2">
            Another university
          </label>
          <select
            id={selectId}
            disabled={disabled}
            value={otherHosts.some((row) => row.id === picked) ? (picked as string) : ''}
            onChange={(event) => {
              const row = otherHosts.find((r) => r.id === event.target.value);
              if (row) onPick(row);
            }}
            className="rounded-lg border border-line bg-surface px-3 py-2 text-ink-1"
          >
            <option value="" disabled>
              Choose your university
            </option>
            {otherHosts.map((row) => (
              <option key={row.id} value={row.id}>
                {row.name}
              </option>
            ))}
          </select>
          <p className="text-sm text-ink-3">
            {'Lumora connects to your Canvas there. Timetable steps and term weeks are written for '}
            {joinList(timetableShorts)}
            {' so far.'}
          </p>
        </div>
      ) : (
        <Button
          variant="text"
          size="sm"
          className="self-start"
          disabled={disabled}
          onClick={() => setShowOthers(true)}
        >
          My university isn't here
        </Button>
      )}
    </div>
  );
}
