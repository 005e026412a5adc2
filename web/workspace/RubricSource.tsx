// Where a rubric comes from on the page: the linked Canvas assignment, pasted text, a file in the
// folder read by Vessa, or criteria built by hand. What it gives waits in the page state until Save.
import { useState } from 'react';
import { rubricFromCanvasAssessment } from '../assistant/marking/platform';
import { rubricExtractionPrompt } from '../assistant/workspace/prompts';
import { messageOf } from '../lib/errorText';
import { extractText } from '../notes/extract';
import { parseRubricText, normaliseRubric, type Rubric } from '../notes/rubric';
import { absoluteVaultPath } from '../notes/workspaces';
import { mimeOfName } from '../assistant/workspace/files';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { EmptyState } from '../ui/page';
import { SegmentedControl } from '../ui/segmented';
import { noRubricFoundText, standardBands, structuredRubric } from './rubricSource';
import { itemOf, useWorkspaceAsk } from './useAsk';
import { useWorkspace } from './WorkspaceProvider';

type Way = 'canvas' | 'paste' | 'file' | 'hand';
const readableKinds = new Set(['pdf', 'docx', 'text', 'markdown', 'sheet', 'pptx']);

export function RubricSourceEditor() {
  const w = useWorkspace();
  const { ask, available } = useWorkspaceAsk();
  const ws = w.doc!;
  const linked = !!(ws.canvasId && ws.canvasCourseId);
  const [way, setWay] = useState<Way>(linked ? 'canvas' : 'paste');
  const [pasted, setPasted] = useState('');
  const [note, setNote] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [name, setName] = useState('');
  const [points, setPoints] = useState('');
  const had = (w.rubric?.criteria.length ?? 0) > 0;
  const set = (rubric: Rubric) => w.patchOverlay({ rubric });

  const fromCanvas = async () => {
    setBusy(true);
    try {
      const got = await rubricFromCanvasAssessment(ws.canvasCourseId!, ws.canvasId!, ws.unit);
      if (got) set(got);
      setNote(
        got
          ? null
          : 'Canvas has no rubric on this assignment. Paste the criteria from the unit outline instead.',
      );
    } catch (e) {
      setNote(`Canvas would not give up the rubric: ${messageOf(e)}`);
    } finally {
      setBusy(false);
    }
  };

  const structure = async (text: string, sourceName: string, source: 'pasted' | 'extracted') => {
    const answer = await ask(
      'Structuring the rubric',
      'turn the rubric into criteria and levels',
      rubricExtractionPrompt(ws.unit, sourceName, text),
      'quick',
      [itemOf('rubric', sourceName, text)],
    );
    if (answer === null) return;
    const got = structuredRubric(answer, { unit: ws.unit, source });
    if (got) set(got);
    setNote(got ? null : noRubricFoundText);
  };

  const readIt = () => {
    const parsed = parseRubricText(pasted, { unit: ws.unit });
    if (parsed.rubric.criteria.length === 0) {
      setNote('Nothing rubric shaped in that text. Try structuring it with Vessa.');
      return;
    }
    const problem = parsed.issues.find((p) => p.kind !== 'missing-band-points');
    setNote(problem ? `Read ${parsed.rubric.criteria.length} criteria. Check it: ${problem.message}` : null);
    set({ ...parsed.rubric, unit: ws.unit });
  };

  const fromFile = async (path: string) => {
    const row = w.files.find((f) => f.path === path);
    if (!row) return;
    try {
      const text =
        row.extraction === 'done'
          ? row.text
          : (await extractText(await absoluteVaultPath(row.path), mimeOfName(row.name))).text;
      if (!text.trim()) {
        setNote(`${row.name} has no text to read. A scanned PDF needs pasting instead.`);
        return;
      }
      await structure(text, row.name, 'extracted');
    } catch (e) {
      setNote(`Could not read ${row.name}: ${messageOf(e)}`);
    }
  };

  const addByHand = () => {
    const p = Number(points);
    if (!name.trim() || !(p > 0)) return;
    const old = w.rubric ?? { source: 'manual' as const, unit: ws.unit, totalPoints: 0, criteria: [] };
    const criteria = [
      ...old.criteria,
      { id: `c${old.criteria.length + 1}`, name: name.trim(), points: p, bands: standardBands(p) },
    ];
    set(
      normaliseRubric({
        ...old,
        source: old.criteria.length ? old.source : 'manual',
        totalPoints: criteria.reduce((n, c) => n + c.points, 0),
        criteria,
      }),
    );
    setName('');
    setPoints('');
  };

  const readable = w.files.filter(
    (f) => readableKinds.has(f.kind) && !['brief.md', 'rubric.md', 'plan.md', 'draft.md'].includes(f.rel),
  );
  const ways = [
    ...(linked ? [{ value: 'canvas', label: 'Read it from Canvas' }] : []),
    { value: 'paste', label: 'Paste the rubric' },
    { value: 'file', label: 'From a file here' },
    { value: 'hand', label: 'Build it by hand' },
  ];
  return (
    <Card className="flex flex-col gap-3 p-4" data-slot="rubric-source">
      <h3 className="type-section text-ink">Rubric source</h3>
      <p className="text-sm text-ink-2">
        {had
          ? 'A rubric set here replaces the one in rubric.md when you save. The old one is kept in versions/.'
          : 'The marker needs a rubric, and this workspace has none. Most units publish theirs in the unit outline rather than in Canvas, so pasting it is the usual way in.'}
      </p>
      <SegmentedControl label="Rubric source" value={way} onChange={(v) => setWay(v as Way)} options={ways} />
      {way === 'canvas' ? (
        <Button size="sm" className="self-start" disabled={busy} onClick={() => void fromCanvas()}>
          {busy ? 'Reading Canvas' : 'Read the rubric'}
        </Button>
      ) : way === 'paste' ? (
        <>
          <textarea
            aria-label="Paste the marking criteria from the unit outline."
            placeholder="Paste the marking criteria from the unit outline."
            className="min-h-[160px] rounded-lg border border-line p-2 text-sm"
            value={pasted}
            onChange={(e) => setPasted(e.target.value)}
          />
          <div className="flex gap-2">
            <Button size="sm" disabled={!pasted.trim()} onClick={readIt}>
              Read it
            </Button>
            {available ? (
              <Button
                size="sm"
                variant="outline"
                disabled={!pasted.trim()}
                onClick={() => void structure(pasted, 'the marking criteria', 'pasted')}
              >
                Structure with Vessa
              </Button>
            ) : null}
          </div>
        </>
      ) : way === 'file' ? (
        !available ? (
          <p className="text-sm text-ink-2">
            Reading a rubric out of a file uses Vessa, which is switched off. Paste it instead, or build it by
            hand.
          </p>
        ) : readable.length === 0 ? (
          <EmptyState
            size="sm"
            title="No readable file yet"
            body="Drop the unit outline on the Files tab, then it can be read from here."
          />
        ) : (
          <ul className="flex flex-col gap-1 text-sm">
            {readable.map((f) => (
              <li key={f.path}>
                <Button size="xs" variant="outline" onClick={() => void fromFile(f.path)}>
                  {f.name}
                </Button>
              </li>
            ))}
          </ul>
        )
      ) : (
        <>
          <div className="flex flex-wrap items-end gap-2">
            <label className="flex flex-col text-sm">
              Criterion
              <input
                value={name}
                onChange={(e) => setName(e.target.value)}
                className="rounded border border-line px-2"
              />
            </label>
            <label className="flex flex-col text-sm">
              Points
              <input
                type="number"
                step={5}
                min={0}
                value={points}
                onChange={(e) => setPoints(e.target.value)}
                className="w-24 rounded border border-line px-2"
              />
            </label>
            <Button size="sm" disabled={!name.trim() || !(Number(points) > 0)} onClick={addByHand}>
              Add criterion
            </Button>
          </div>
          <p className="text-sm text-ink-3">
            Hand built criteria get the standard HD to F cut-offs. Paste the real rubric to keep its own band
            wording.
          </p>
        </>
      )}
      {note ? (
        <p role="status" className="text-sm text-ink-2">
          {note}
        </p>
      ) : null}
    </Card>
  );
}
