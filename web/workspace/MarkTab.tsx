// "Mark": estimated marking against the rubric, the student's own marks, the saved runs and the
// comparison with the marker's released mark.
import { useEffect, useState } from 'react';
import { useProvidersStatus } from '../assistant/aiKeys';
import { cancelMarking, clearMarking, markMarkingSaved, startMarking } from '../assistant/marking/jobs';
import {
  estimateSummary,
  markingCriteriaRows,
  markingNote,
  markingRunInputOf,
  nextSteps,
} from '../assistant/marking/present';
import { markingNotice, type MarkTarget } from '../assistant/marking/run';
import { MarkingResultView } from '../assistant/marking/view/MarkingViews';
import { modelDisplayName } from '../assistant/providers';
import { askConsent } from '../assistant/workspace/consent';
import { isContextFile } from '../assistant/workspace/files';
import { modelForMode, useWorkspaceAi } from '../assistant/workspace/routines';
import { aiToolPublishers } from '../assistant/providers';
import { copyText } from '../lib/clipboard';
import { messageOf } from '../lib/errorText';
import { canvasOwnSubmission } from '../platform/canvasReads';
import { saveMarkingRun } from '../notes/workspaces';
import { useZazOptional } from '../study/data/ZazProvider';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { EmptyState } from '../ui/page';
import { RubricSourceEditor } from './RubricSource';
import { markingKey, useMarkingJob } from './marking';
import { predictedVersusActual, pullActualMark, releasedMarkIds, type Marked } from './releasedMark';
import { useWorkspace } from './WorkspaceProvider';

export const markerToldKey = 'lumora-marker-told';

const told = () => {
  try {
    return localStorage.getItem(markerToldKey) === '1';
  } catch {
    return false;
  }
};

function useDeepModel(provider: string | null | undefined) {
  const [name, setName] = useState<string | null>(null);
  useEffect(() => {
    let on = true;
    modelForMode('deep').then(
      (m) => on && setName(modelDisplayName(m)),
      () => on && setName(null),
    );
    return () => {
      on = false;
    };
  }, [provider]);
  return name;
}

function MarkingView() {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const { status } = useProvidersStatus();
  const provider = status?.active ?? null;
  const deepModel = useDeepModel(provider);
  const dir = w.doc!.dir;
  const key = markingKey(dir);
  const job = useMarkingJob(key);
  const [deep, setDeep] = useState(false);
  const [knows, setKnows] = useState(told);
  const rubric = w.rubric!;
  const files = w.files.filter((f) => f.rel !== 'draft.md' && isContextFile(f, dir));
  const hasDraft = w.files.some((f) => f.rel === 'draft.md') || w.draft.trim() !== '';
  const chosen: MarkTarget | null =
    w.overlay.markTarget?.kind === 'file'
      ? { kind: 'file', path: w.overlay.markTarget.rel }
      : hasDraft
        ? { kind: 'draft' }
        : null;
  const targetName = chosen ? (chosen.kind === 'draft' ? 'draft.md' : chosen.path.split('/').pop()!) : null;
  const running = job?.running === true;

  const mark = async () => {
    if (!chosen || running) return;
    if (w.dirty) await w.save();
    try {
      localStorage.setItem(markerToldKey, '1');
    } catch {
      // Told again next time.
    }
    setKnows(true);
    const to = provider ? aiToolPublishers[provider].publisher : 'your AI provider';
    await startMarking(
      key,
      { workspaceDir: dir, target: chosen, samples: 3 },
      {
        deep,
        targetName: targetName!,
        consent: (_mode, items) => askConsent({ to, purpose: 'check my work against the rubric', items }),
      },
    );
  };

  const save = async () => {
    if (!job?.result) return;
    try {
      const summary = estimateSummary(rubric, markingCriteriaRows(job.result), nextSteps(job.result));
      const saved = await saveMarkingRun(dir, markingRunInputOf(job.result, summary));
      markMarkingSaved(key);
      w.toast(`Run saved to ${saved.path}`);
      await w.refreshFiles();
    } catch (e) {
      w.toast(`Could not save the run: ${messageOf(e)}`);
    }
  };

  const progress = job?.progress;
  const progressText = !progress
    ? 'Starting'
    : progress.stage === 'reading'
      ? `Reading ${job.targetName}`
      : `${progress.done} of ${progress.total} samples back`;
  const source = rubric.source === 'canvas' ? 'rubric from Canvas' : `${rubric.source} rubric`;
  return (
    <Card className="flex flex-col gap-3 p-4" data-slot="marking-view">
      <div className="flex items-center gap-3">
        <h3 className="type-section text-ink">Mark my work</h3>
        <span className="text-sm text-ink-3">{`${rubric.criteria.length} criteria · ${source}`}</span>
      </div>
      <label className="flex items-center gap-2 text-sm">
        <span className="text-ink-3">Marking</span>
        {hasDraft || files.length ? (
          <select
            aria-label="What to mark"
            value={chosen?.kind === 'file' ? chosen.path : 'draft.md'}
            onChange={(e) =>
              w.patchOverlay({
                markTarget:
                  e.target.value === 'draft.md' ? { kind: 'draft' } : { kind: 'file', rel: e.target.value },
              })
            }
          >
            {hasDraft ? <option value="draft.md">draft.md</option> : null}
            {files.map((f) => (
              <option key={f.rel} value={f.rel}>
                {f.name}
              </option>
            ))}
          </select>
        ) : (
          <span>nothing yet</span>
        )}
      </label>
      {!chosen ? (
        <p className="text-sm text-ink-2">
          There is nothing to mark yet. Write in draft.md, or add your work to the folder and choose Mark this
          on the Files tab.
        </p>
      ) : null}
      {ai.blocked ? <p className="text-sm text-ink-2">{ai.blocked}</p> : null}
      <div className="flex flex-wrap items-center gap-3">
        <Button disabled={!chosen || !!ai.blocked || running} onClick={() => void mark()}>
          {running ? 'Marking' : 'Mark my work'}
        </Button>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" role="switch" checked={deep} onChange={(e) => setDeep(e.target.checked)} />
          Deep think
        </label>
        {running ? (
          <>
            <span role="status" className="text-sm text-ink-2">
              {progressText}
            </span>
            <Button size="sm" variant="outline" onClick={() => cancelMarking(key)}>
              Stop
            </Button>
          </>
        ) : null}
      </div>
      {job?.error ? (
        <p role="alert" className="text-sm text-ink">
          {job.error.message}
        </p>
      ) : null}
      {job?.result?.unlogged ? <p className="text-sm text-ink-2">{job.result.unlogged}</p> : null}
      <p className="text-sm text-ink-3">Check the unit&apos;s AI rules and acknowledge AI use if required.</p>
      <p className="text-sm text-ink-3">
        {
          'Marked as a strict marker would: the highest level the work fully shows, the lower one when torn, and nothing for length or intent. '
        }
        {deep
          ? `Deep think marks on ${deepModel ?? 'the deep model'} and takes longer.`
          : 'Three samples on the quick model.'}
      </p>
      {knows ? null : <p className="text-sm text-ink-3">{markingNotice(provider)}</p>}
      {job?.result ? (
        <Card tier="quiet" className="flex flex-col gap-3 p-4" data-slot="estimated-result">
          <h4 className="type-section text-ink">Estimated result</h4>
          <MarkingResultView result={job.result} />
          <div className="flex gap-2">
            <Button size="sm" disabled={job.saved} onClick={() => void save()}>
              {job.saved ? 'Saved' : 'Save this run'}
            </Button>
            <Button size="sm" variant="outline" onClick={() => clearMarking(key)}>
              Clear
            </Button>
          </div>
        </Card>
      ) : null}
    </Card>
  );
}

function MarkItYourself() {
  const w = useWorkspace();
  const job = useMarkingJob(markingKey(w.doc!.dir));
  const rubric = w.rubric!;
  return (
    <Card className="flex flex-col gap-2 p-4">
      <h3 className="type-section text-ink">Mark it yourself</h3>
      <table className="text-left text-sm">
        <tbody>
          {rubric.criteria.map((c) => {
            const est = job?.result?.criteria.find((r) => r.id === c.id);
            return (
              <tr key={c.id} className="border-t border-line">
                <td>{c.name}</td>
                <td>{c.points}</td>
                <td>
                  <input
                    type="number"
                    aria-label={`My mark for ${c.name}`}
                    min={0}
                    max={c.points}
                    step={0.5}
                    value={w.overlay.self[c.id] ?? ''}
                    onChange={(e) => {
                      const v =
                        e.target.value === ''
                          ? null
                          : Math.min(c.points, Math.max(0, Number(e.target.value)));
                      w.patchOverlay((ui) => ({ self: { ...ui.self, [c.id]: v } }));
                    }}
                  />
                </td>
                {job?.result ? (
                  <td className="text-ink-2">
                    {est ? `${est.level}, ${est.low} to ${est.high}` : 'not marked'}
                  </td>
                ) : null}
              </tr>
            );
          })}
        </tbody>
      </table>
      <p className="text-sm text-ink-3">
        Your own marks are never sent to the marker, so they cannot pull its estimate towards them.
      </p>
    </Card>
  );
}

function History() {
  const w = useWorkspace();
  const [copied, setCopied] = useState<string | null>(null);
  const runs = w.runs;
  const points = w.rubric?.totalPoints ?? 0;
  if (runs.length === 0)
    return (
      <Card className="p-4">
        <EmptyState
          size="sm"
          title="No runs saved yet"
          body="Mark every criterion on the Mark tab, then save the run and the history starts here."
        />
      </Card>
    );
  const oldest = [...runs].reverse();
  const width = Math.max(4, (100 - 2 * (oldest.length - 1)) / oldest.length);
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="marking-history">
      <h3 className="type-section text-ink">{`${runs.length} ${runs.length === 1 ? 'run' : 'runs'}`}</h3>
      <svg viewBox="0 0 100 34" className="h-16 w-full" role="img" aria-label="Estimated total by run">
        {oldest.map((r, i) => {
          const out = r.outOf ?? points;
          const h = Math.max(1, out > 0 && r.total !== null ? (r.total / out) * 34 : 1);
          return (
            <rect
              key={r.path}
              x={i * (width + 2)}
              y={34 - h}
              width={width}
              height={h}
              fill={i === oldest.length - 1 ? 'var(--ink)' : 'var(--chart-3)'}
            />
          );
        })}
      </svg>
      <span className="text-sm text-ink-3">{`oldest to newest: ${oldest[0].total ?? 'n/a'} to ${oldest.at(-1)!.total ?? 'n/a'}`}</span>
      <ul className="flex flex-col gap-2 text-sm">
        {runs.map((r, i) => {
          const before = runs[i + 1];
          const change =
            before && r.total !== null && before.total !== null
              ? `${r.total - before.total >= 0 ? '+' : ''}${Math.round((r.total - before.total) * 10) / 10}`
              : 'first';
          return (
            <li key={r.path} className="flex flex-wrap items-center gap-2">
              <span className="text-ink">{`Estimated ${r.total ?? 'n/a'} of ${r.outOf ?? points}`}</span>
              <span className="text-ink-3">{r.date}</span>
              <span className="text-ink-3">{`${r.criteria.length} criteria`}</span>
              <span className="text-ink-3">{r.path}</span>
              {r.band ? <span>{`Band ${r.band}`}</span> : null}
              <span>{change}</span>
              <Button
                size="xs"
                variant="text"
                onClick={() => {
                  const text = markingNote(
                    { unit: w.doc!.unit, name: w.doc!.name, assessment: w.doc!.title },
                    {
                      estimatedTotal: r.total ?? 0,
                      totalPoints: r.outOf ?? points,
                      band: r.band ?? 'n/a',
                      criteria: r.criteria.map((c) => ({
                        criterionId: c.criterionId ?? c.criterion,
                        band: c.band ?? '',
                        points: c.points ?? 0,
                        evidence: [],
                        missing: '',
                        fix: '',
                      })),
                      priorities: r.priorities,
                    },
                    new Date(`${r.date}T12:00:00`),
                  );
                  void copyText(text).then((ok) => ok && setCopied(r.path));
                }}
              >
                {copied === r.path ? 'Copied' : 'Copy'}
              </Button>
            </li>
          );
        })}
      </ul>
      {runs[0].priorities.length ? (
        <>
          <h4 className="type-label text-ink-3">Priorities from the last run</h4>
          <ol className="list-decimal ps-5 text-sm">
            {runs[0].priorities.map((p, i) => (
              <li key={i}>{p}</li>
            ))}
          </ol>
        </>
      ) : null}
    </Card>
  );
}

function PredictedVersusActual() {
  const w = useWorkspace();
  const zaz = useZazOptional();
  const [marked, setMarked] = useState<Marked | null>(null);
  const [busy, setBusy] = useState(false);
  const ws = w.doc!;
  const units = zaz?.units ?? [];
  const linked = releasedMarkIds(ws, units) !== null;
  const rubric = w.rubric!;
  const load = async () => {
    setBusy(true);
    const got = await pullActualMark(ws, units, rubric, w.runs[0] ?? null, canvasOwnSubmission);
    setBusy(false);
    if (got.marked) setMarked(got.marked);
    w.toast(got.toast);
  };
  const table = predictedVersusActual(rubric, w.runs[0] ?? null, marked);
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="predicted-actual">
      <div className="flex items-center gap-2">
        <h3 className="type-section text-ink">Predicted versus actual</h3>
        {linked ? (
          <Button size="sm" variant="outline" className="ms-auto" disabled={busy} onClick={() => void load()}>
            {marked ? 'Refresh from Canvas' : 'Load my Canvas mark'}
          </Button>
        ) : null}
      </div>
      {!linked ? (
        <EmptyState
          size="sm"
          title="Nothing to compare against"
          body="This workspace is not linked to a Canvas assignment, so there is no released mark to read."
        />
      ) : !marked || marked.actualTotal === null ? (
        <EmptyState
          size="sm"
          title="No released mark yet"
          body="Once your marker has released one, load it here to see where the estimate was wrong."
        />
      ) : (
        <>
          <table className="text-left text-sm">
            <thead className="text-ink-3">
              <tr>
                <th>Criterion</th>
                <th>Estimated</th>
                <th>Actual</th>
                <th>Out by</th>
                <th>Marker&apos;s comment</th>
              </tr>
            </thead>
            <tbody>
              {table.rows.map((r) => (
                <tr key={r.id} className="border-t border-line">
                  <td>{r.name}</td>
                  <td>{r.estimated}</td>
                  <td>{r.actual}</td>
                  <td>{r.outBy}</td>
                  <td>{r.comment}</td>
                </tr>
              ))}
              <tr className="border-t border-line font-semibold">
                <td>Total</td>
                <td>{table.total.estimated}</td>
                <td>{table.total.actual}</td>
                <td>{table.total.outBy}</td>
                <td />
              </tr>
            </tbody>
          </table>
          <p className="text-sm text-ink-3">
            A positive number means the estimate was generous. Carry that into the next assignment in this
            unit.
          </p>
        </>
      )}
    </Card>
  );
}

export function MarkTab() {
  const w = useWorkspace();
  if (!w.rubric?.criteria.length) return <RubricSourceEditor />;
  return (
    <div className="flex flex-col gap-4">
      <MarkingView />
      <MarkItYourself />
      <History />
      <PredictedVersusActual />
    </div>
  );
}
