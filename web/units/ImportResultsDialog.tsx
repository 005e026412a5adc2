// Importing finished units from a pasted transcript (or a spreadsheet's text), previewed first.
import { useEffect, useMemo, useState, type ChangeEvent } from 'react';
import { FieldInput, FormField, buttonVariants } from '../ui';
import { SheetDialog } from '../ui/sheetDialog';
import { hapticFeedback } from '../platform/canvasConnect';
import { gradeBand } from '../study/assessments/marks';
import type { ZazValue } from '../study/data/ZazProvider';
import { parsePastResults } from './pastResults';
import { messageOf } from '../lib/errorText';
import { useSlot } from '../shell/registry';
import { words } from '../platform/words';

const units = (n: number) => (n === 1 ? `${n} unit` : `${n} units`);

export function ImportResultsDialog({
  open,
  onClose,
  data,
}: {
  open: boolean;
  onClose: () => void;
  data: Pick<ZazValue, 'addPast' | 'toast'>;
}) {
  const readFileText = useSlot('readFileText');
  const [text, setText] = useState('');
  const [term, setTerm] = useState('');
  const [reading, setReading] = useState(false);
  const [fileProblem, setFileProblem] = useState<string | null>(null);
  useEffect(() => {
    if (!open) return;
    setText('');
    setTerm('');
    setFileProblem(null);
  }, [open]);

  const read = useMemo(() => parsePastResults(text, term.trim() || 'Imported'), [text, term]);
  const n = read.rows.length;

  const choose = async (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    const reader = readFileText;
    if (!file || !reader) return;
    setReading(true);
    setFileProblem(null);
    try {
      const got = await reader(file);
      if (got.text.trim()) setText(got.text);
      else setFileProblem(got.note || `Nothing readable in ${file.name}.`);
    } catch (err) {
      setFileProblem(messageOf(err));
    } finally {
      setReading(false);
    }
  };

  const submit = () => {
    if (n === 0) return;
    data.addPast(read.rows.map(({ source: _source, ...row }) => row));
    hapticFeedback('alignment');
    data.toast(`Imported ${units(n)}`);
    onClose();
  };

  return (
    <SheetDialog
      open={open}
      onOpenChange={(o) => {
        if (!o) onClose();
      }}
      title="Import past results"
      description="Paste them from Quenby Student, or choose a spreadsheet. Nothing is saved until you have seen what was read."
      submitLabel={n ? `Import ${units(n)}` : 'Import'}
      onSubmit={submit}
      disabled={n === 0}
    >
      <FormField
        label="Paste your results"
        hint="The unit code, the mark and the credit points. Extra columns are ignored."
      >
        <textarea
          rows={5}
          value={text}
          placeholder={['Unit code', 'Unit name', 'Credit points', 'Mark'].join('\t')}
          onChange={(e) => setText(e.target.value)}
          className="w-full rounded-lg border border-line bg-transparent p-2 font-mono text-sm text-ink-1"
        />
      </FormField>
      {readFileText ? (
        <div className="flex flex-wrap items-center gap-3 text-sm text-ink-3">
          <label
            className={buttonVariants({ variant: 'outline', size: 'sm' })}
            aria-disabled={reading || undefined}
          >
            {reading ? 'Reading' : 'Choose a file'}
            <input
              type="file"
              className="sr-only"
              accept=".csv,.tsv,.txt,.xlsx,.xls,.xlsm"
              disabled={reading}
              onChange={(e) => void choose(e)}
            />
          </label>
          <span>CSV, TSV or Excel. It is read on {words.thisComputer} and never uploaded.</span>
          {fileProblem ? <span className="w-full font-semibold text-warn">{fileProblem}</span> : null}
        </div>
      ) : null}
      <FormField label="Semester" hint="Used for any row that does not carry one of its own.">
        <FieldInput value={term} placeholder="Semester 1, 2025" onChange={(e) => setTerm(e.target.value)} />
      </FormField>
      <section aria-label="What was read" className="flex flex-col gap-2 text-sm">
        <p className="flex gap-3">
          <span className="font-semibold text-ink-1">{n ? `${units(n)} read` : 'Nothing read yet'}</span>
          {read.skipped.length ? (
            <span className="text-ink-3">{`${read.skipped.length} skipped`}</span>
          ) : null}
        </p>
        {text.trim() && n === 0 ? (
          <div>
            <p className="font-semibold text-ink-1">Nothing read</p>
            <p className="text-ink-2">No line had both a unit code and a mark on it.</p>
          </div>
        ) : null}
        {n ? (
          <ul className="max-h-48 overflow-y-auto">
            {read.rows.map((r, i) => (
              <li key={i} className="grid grid-cols-[90px_1fr_50px_50px_30px] gap-2">
                <span>{r.code}</span>
                <span className="truncate">{r.name}</span>
                <span>{`${r.credit} cp`}</span>
                <span className="num">{r.mark}</span>
                <span>{gradeBand(r.mark)}</span>
              </li>
            ))}
          </ul>
        ) : null}
        {read.skipped.length ? (
          <ul className="text-ink-3">
            {read.skipped.slice(0, 4).map((s, i) => (
              <li key={i}>{`Skipped ${s.line} (${s.why})`}</li>
            ))}
            {read.skipped.length > 4 ? <li>{`and ${read.skipped.length - 4} more`}</li> : null}
          </ul>
        ) : null}
      </section>
    </SheetDialog>
  );
}
