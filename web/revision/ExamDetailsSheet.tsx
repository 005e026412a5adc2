// One exam's details in a side drawer: when, weight, venue, seat and conditions, and a form to
// type what the university's exam timetable says.
import { words } from '../platform/words';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Button, DetailList, FormField, Input } from '../ui';
import {
  clearExamEntry,
  examDateSourceLabels,
  examWhenText,
  localFieldValue,
  saveExamEntry,
  type ExamScheduleEntry,
} from './examSchedule';
import { saveFailedText } from '../ui/settingsToast';

interface Props {
  exam: ExamScheduleEntry | null;
  today: Date;
  onClose: () => void;
  onChanged: () => void;
  toast: (text: string) => void;
}

const orNotSet = (text: string) => text || 'Not set';

export function ExamDetailsSheet({ exam, today, onClose, onChanged, toast }: Props) {
  const [editing, setEditing] = useState<string | null>(null);
  const ref = useRef<HTMLElement>(null);
  const id = exam?.assessment.id ?? null;
  useEffect(() => {
    if (id) ref.current?.focus();
  }, [id]);
  if (!exam) return null;
  const weight = exam.assessment.weight;
  return (
    <aside
      ref={ref}
      tabIndex={-1}
      role="dialog"
      aria-label="Exam details"
      onKeyDown={(e) => {
        if (e.key === 'Escape') onClose();
      }}
      className="fixed top-12 right-0 bottom-0 z-40 flex w-[min(400px,100vw)] flex-col gap-4 overflow-y-auto bg-surface p-4 shadow-float outline-none"
    >
      <header className="flex items-start justify-between gap-2">
        <div>
          <p className="text-sm text-ink-3">{`${exam.assessment.unit} · ${examDateSourceLabels[exam.source]}`}</p>
          <h2 className="type-section">{exam.assessment.name}</h2>
        </div>
        <Button variant="ghost" size="sm" onClick={onClose}>
          Close
        </Button>
      </header>
      {editing === exam.assessment.id ? (
        <ExamForm
          key={exam.assessment.id}
          exam={exam}
          onDone={(message) => {
            setEditing(null);
            if (message) {
              onChanged();
              toast(message);
            }
          }}
        />
      ) : (
        <>
          <DetailList
            rows={[
              ['When', examWhenText(exam, today)],
              ['Weight', weight !== null && weight !== undefined ? `${weight}%` : 'Not set'],
              ['Venue', orNotSet(exam.venue)],
              ['Seat', orNotSet(exam.seat)],
              ['Conditions', orNotSet(exam.conditions)],
            ]}
          />
          <p className="text-sm text-ink-2">
            Venue and seat come from the UQBY exam timetable, not Canvas. Edit them here once they are out.
          </p>
          <div>
            <Button variant="outline" onClick={() => setEditing(exam.assessment.id)}>
              Edit
            </Button>
          </div>
        </>
      )}
    </aside>
  );
}

function ExamForm({ exam, onDone }: { exam: ExamScheduleEntry; onDone: (message: string | null) => void }) {
  const [when, setWhen] = useState(exam.dated ? localFieldValue(exam.at) : '');
  const [venue, setVenue] = useState(exam.venue);
  const [seat, setSeat] = useState(exam.seat);
  const [conditions, setConditions] = useState(exam.conditions);
  const save = (e: FormEvent) => {
    e.preventDefault();
    const saved = saveExamEntry(exam.assessment.id, { when, venue, seat, conditions });
    onDone(saved ? words.examDetailsSaved : saveFailedText);
  };
  return (
    <form onSubmit={save} className="flex flex-col gap-3">
      <FormField label="Date and time">
        <Input type="datetime-local" value={when} onChange={(e) => setWhen(e.target.value)} />
      </FormField>
      <FormField label="Venue">
        <Input placeholder="Hall or room" value={venue} onChange={(e) => setVenue(e.target.value)} />
      </FormField>
      <FormField label="Seat">
        <Input placeholder="Seat number" value={seat} onChange={(e) => setSeat(e.target.value)} />
      </FormField>
      <FormField label="Conditions">
        <Input
          placeholder="Open or closed book, time allowed"
          value={conditions}
          onChange={(e) => setConditions(e.target.value)}
        />
      </FormField>
      <p className="text-sm text-ink-2">
        {`Type the date and room from the UQBY exam timetable and the plan moves to the real day. ${words.keptHere}`}
      </p>
      <div className="flex flex-wrap gap-2">
        <Button type="submit">Save details</Button>
        {exam.source === 'manual' ? (
          <Button
            type="button"
            variant="outline"
            onClick={() => {
              const cleared = clearExamEntry(exam);
              onDone(
                cleared
                  ? 'Your details are cleared. The exam is back to Canvas and your timetable'
                  : saveFailedText,
              );
            }}
          >
            Clear
          </Button>
        ) : null}
        <Button type="button" variant="ghost" onClick={() => onDone(null)}>
          Cancel
        </Button>
      </div>
    </form>
  );
}
