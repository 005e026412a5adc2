// The tutorial workspace: the attempt, the worked solution and where it went wrong, with the
// week flagged for revision from here.
import { useState } from 'react';
import { useSlot } from '../shell/registry';
import { Button, EmptyState, Textarea, cn } from '../ui';
import { weekLabel, wordsOf, type StudySession } from './sessionRecord';
import { wordCountText } from './sessionText';
import { SessionHeader, useAutoPatch, useSaveShortcut, type Filing } from './sessionParts';

type Field = 'attempt' | 'solution' | 'review';

const fields: readonly {
  field: Field;
  tab: string;
  heading: string;
  placeholder: string;
  note: string | null;
}[] = [
  {
    field: 'attempt',
    tab: 'My attempt',
    heading: 'My attempt',
    placeholder: 'Your working, before you look at the solution.',
    note: 'Your working. Nothing in the app rewrites this field.',
  },
  {
    field: 'solution',
    tab: 'Solution',
    heading: 'Solution notes',
    placeholder: 'Paste the worked solution, or write out the steps as the tutor gave them.',
    note: null,
  },
  {
    field: 'review',
    tab: 'Went wrong',
    heading: 'Where I went wrong',
    placeholder: 'The step you missed, the rule you misread, the thing to check next time.',
    note: 'Exams shows this first when it builds your revision queue.',
  },
];

export interface TutorialProps {
  unit: string;
  week: number;
  record: StudySession;
  filing: Filing;
  onPatch(fields: Partial<StudySession>): void;
  onSave(fields: Partial<StudySession>): Promise<void>;
}

export function TutorialSession(props: TutorialProps) {
  const { unit, week, record } = props;
  const [values, setValues] = useState({
    attempt: record.attempt,
    solution: record.solution,
    review: record.review,
  });
  const [selected, setSelected] = useState<Field>('attempt');
  const [saving, setSaving] = useState(false);
  const DocumentViewer = useSlot('DocumentViewer');
  useAutoPatch(values, record, props.onPatch);

  const dirty = fields.some((f) => values[f.field] !== record[f.field]);
  const canSave = !saving && (dirty || !record.sessionPath);
  async function save() {
    if (!canSave) return;
    setSaving(true);
    try {
      await props.onSave(values);
    } finally {
      setSaving(false);
    }
  }
  useSaveShortcut(canSave, () => void save());
  const spec = fields.find((f) => f.field === selected)!;
  const total = wordsOf(`${values.attempt} ${values.solution} ${values.review}`);
  const doc = selected === 'solution' && record.solutionFile ? record.solutionFile : record.questions;

  return (
    <div className="flex flex-col gap-4" data-testid="tutorial-session">
      <SessionHeader
        title={`Week ${week} tutorial, ${unit}`}
        unit={unit}
        week={week}
        stream="tutorial"
        dirty={dirty}
        filing={props.filing}
        saving={saving}
        canSave={canSave}
        onSave={() => void save()}
        notes={[]}
      />
      <div>
        <Button
          size="sm"
          variant="outline"
          aria-pressed={record.flagged}
          title={`Flagged weeks go to the front of the Exams revision queue for ${unit}`}
          onClick={() => props.onPatch({ flagged: !record.flagged })}
        >
          {record.flagged ? 'Flagged for revision' : 'Flag for revision'}
        </Button>
      </div>
      <div className="grid gap-5 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <section aria-label="Tutorial document" className="min-h-64">
          {doc && DocumentViewer ? (
            <DocumentViewer path={doc.path} />
          ) : (
            <EmptyState
              title={`No tutorial files in ${weekLabel(week).toLowerCase()} yet`}
              body="Canvas has no tutorial sheet filed under this week. Type your attempt here anyway."
            />
          )}
        </section>
        <section className="flex flex-col gap-3">
          <div className="flex items-center justify-between gap-2">
            <h2 className="text-lg font-semibold">Week {week} tutorial</h2>
            <span className="text-sm text-ink-2">{wordCountText(total)}</span>
          </div>
          <div role="tablist" aria-label="Tutorial fields" className="flex gap-1">
            {fields.map((f) => (
              <button
                key={f.field}
                role="tab"
                aria-selected={selected === f.field}
                className={cn(
                  'rounded-md px-2.5 py-1 text-sm',
                  selected === f.field ? 'bg-hover text-ink' : 'text-ink-2',
                )}
                onClick={() => setSelected(f.field)}
              >
                {f.tab}
              </button>
            ))}
          </div>
          <div className="flex items-center gap-2">
            <h3 className="font-semibold">{spec.heading}</h3>
            <span className="text-sm text-ink-2">{wordCountText(wordsOf(values[selected]))}</span>
            {selected === 'solution' && !values.solution.trim() && !record.solutionFile && (
              <span className="text-xs text-ink-3">Not released yet</span>
            )}
          </div>
          <Textarea
            aria-label={spec.heading}
            rows={10}
            className="min-h-48 rounded-md border border-line px-3"
            placeholder={spec.placeholder}
            value={values[selected]}
            onChange={(e) => setValues((v) => ({ ...v, [selected]: e.target.value }))}
          />
          <p className="text-sm text-ink-2">
            {spec.note ??
              (record.solutionFile
                ? `The released solution is on the left, filed at ${record.solutionFile.path}.`
                : 'Tutors post solutions after the class. Paste it in when it lands, or download it here once Canvas has it.')}
          </p>
        </section>
      </div>
    </div>
  );
}
