// The practice panel: pick a unit and weeks, have a paper written (or made from the headings),
// reveal and mark each answer, self mark against a rubric, and copy the paper.
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { Link } from 'react-router';
import { AlertRow, Badge, BusyButton, Button, NoteRow, Section, Skeleton, Textarea } from '../ui';
import { isDesktopApp } from '../bridge/ipc';
import { copyText } from '../lib/clipboard';
import { getProvidersStatus, subscribeProvidersStatus } from '../assistant/providers';
import { useAiPolicy } from '../assistant/policy';
import { rubricFromText } from '../notes/rubric';
import type { Rubric } from '../notes/rubric/model';
import { paths } from '../shell/paths';
import type { PracticeMakerProps } from '../shell/contracts/revision';
import { useZazOptional } from '../study/data/ZazProvider';
import { teachingWeekOf } from '../study/terms/terms';
import { aiBlockedTexts, aiRuleLinesOf, useAiBlockReason } from './aiGate';
import { examRubric, type RubricAssessment } from './examRubric';
import { useUnitWeekNotes } from './hooks';
import {
  missesByWeek,
  practicePaperMarkdown,
  practiceScore,
  practiceStatus,
  selfMarkCriteria,
  type BandPoints,
  type Marks,
  type PracticePaper,
} from './practice';
import { assistantName, headingsUntilText, makePracticePaper } from './practiceRun';
import { BandPicker, QuestionRow, WeekRangePicker } from './PracticeParts';
import { wordsByWeek } from './sets';
import { isAiSetupError } from './studySetDraft';
import { defaultWeekRange, inWeekRange, weekRangeText, type WeekRange } from './weekRange';
import { weekLabel } from './weekNotes';

// A rubric pasted for a unit lasts while the app is open.
const pasted = new Map<string, Rubric>();
const auNumber = new Intl.NumberFormat('en-AU');

const noAssessments: readonly RubricAssessment[] = [];

/** The platform's exam rubric of the unit, looked up again when the unit or the assessments change. */
function usePlatformRubric(unit: string, assessments: readonly RubricAssessment[]): Rubric | null {
  const [found, setFound] = useState<{ unit: string; rubric: Rubric | null } | null>(null);
  useEffect(() => {
    let live = true;
    if (!unit || !isDesktopApp()) return;
    examRubric(unit, assessments).then(
      (rubric) => live && setFound({ unit, rubric }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [unit, assessments]);
  return found?.unit === unit ? found.rubric : null;
}

/** The app state's word on the assistant when the study data is there, else the provider status. */
function useAiUsable(live: { desktop: boolean; ai: boolean } | undefined): boolean {
  const snapshot = useSyncExternalStore(subscribeProvidersStatus, getProvidersStatus);
  return live ? live.desktop && live.ai : isDesktopApp() && !!snapshot.status?.active;
}

export function PracticeMaker({ units, unit: fixed = null, primary = false, onMisses }: PracticeMakerProps) {
  const [chosen, setChosen] = useState<string | null>(null);
  const unit = fixed ?? (chosen && units.includes(chosen) ? chosen : (units[0] ?? ''));
  const [range, setRange] = useState<WeekRange>(() => defaultWeekRange(new Date()));
  const [paper, setPaper] = useState<PracticePaper | null>(null);
  const [offset, setOffset] = useState(0);
  const [marks, setMarks] = useState<Marks>({});
  const [bands, setBands] = useState<BandPoints>({});
  const [shown, setShown] = useState<Record<string, boolean>>({});
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [pasting, setPasting] = useState<string | null>(null);
  const [rubricVersion, setRubricVersion] = useState(0);
  const { notes, loading, error } = useUnitWeekNotes(unit);
  const zaz = useZazOptional();
  const assessments = zaz?.assessments ?? [];
  const policy = useAiPolicy();
  const block = useAiBlockReason(unit);
  const usable = useAiUsable(zaz?.live);
  const withAi = usable && block === null;

  const words = useMemo(() => wordsByWeek(notes), [notes]);
  const inRange = notes.filter((n) => inWeekRange(n.week, range));
  const rangeWords = [...words].filter(([w]) => inWeekRange(w, range)).reduce((sum, [, n]) => sum + n, 0);
  const platformRubric = usePlatformRubric(unit, zaz?.assessments ?? noAssessments);
  // A rubric pasted for the unit wins over the platform's.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const rubric = useMemo(() => pasted.get(unit) ?? platformRubric, [unit, rubricVersion, platformRubric]);
  const criteria = selfMarkCriteria(rubric);
  const current = teachingWeekOf(new Date());

  const resetMarks = (next: PracticePaper | null) => {
    setPaper(next);
    setMarks({});
    setBands({});
    setShown({});
    if (next) onMisses?.(next.unit, {});
  };

  const make = async (again: boolean) => {
    const nextOffset = again ? offset + 1 : 0;
    setMessage(null);
    setBusy(true);
    try {
      const made = await makePracticePaper(
        { unit, range, notes, criteria, offset: nextOffset, withAi },
        { rules: aiRuleLinesOf(assessments) },
      );
      if ('ok' in made) {
        setOffset(nextOffset);
        resetMarks(made.ok);
      } else if ('message' in made) setMessage(made.message);
    } finally {
      setBusy(false);
    }
  };

  const report = (nextMarks: Marks, nextBands: BandPoints) => {
    if (paper) onMisses?.(paper.unit, missesByWeek(paper, nextMarks, nextBands));
  };

  const useRubric = () => {
    const read = rubricFromText(pasting ?? '', { source: 'pasted', unit });
    pasted.set(unit, read);
    setRubricVersion((v) => v + 1);
    setPasting(null);
    setMessage(
      selfMarkCriteria(read)
        ? 'Rubric read. Self marking is on for the next paper.'
        : 'Rubric read, but it has no criterion for each question.',
    );
  };

  const copy = async () =>
    setMessage(
      paper && (await copyText(practicePaperMarkdown(paper)))
        ? `Paper copied. Paste it into ${paper.unit}/Exam/practice/ in your notes folder.`
        : 'The paper could not be copied to the clipboard.',
    );

  const noteCount = inRange.length;
  let beside = noteCount
    ? `${noteCount} ${noteCount === 1 ? 'note' : 'notes'}, ${auNumber.format(rangeWords)} words of your own`
    : 'No notes of your own in these weeks yet';
  if (!withAi && !policy.noAi && noteCount)
    beside += block
      ? `. ${aiBlockedTexts[block]} Questions come from your note headings.`
      : `. ${headingsUntilText(getProvidersStatus().status?.selected)}`;

  const score = paper?.selfMarkable ? practiceScore(paper, bands) : null;
  const meta = paper
    ? `${weekRangeText(paper.range)} · ${paper.unit}`
    : fixed
      ? `Mixed weeks, from your ${fixed} notes`
      : 'Mixed weeks, from your notes';

  return (
    <Section
      title="Practice exam"
      meta={meta}
      data-slot="practice-maker"
      action={
        paper ? (
          <Button variant="ghost" size="sm" disabled={busy} onClick={() => void make(true)}>
            Regenerate
          </Button>
        ) : undefined
      }
      footer={
        paper ? (
          <div className="flex flex-wrap items-center gap-2">
            <span className="text-ink-2" data-slot="practice-status">
              {practiceStatus(paper.questions, marks)}
            </span>
            <Button variant="outline" size="sm" className="ml-auto" onClick={() => void copy()}>
              Copy paper
            </Button>
            <Button variant="ghost" size="sm" onClick={() => resetMarks(null)}>
              Clear
            </Button>
          </div>
        ) : undefined
      }
    >
      <div className="flex flex-col gap-4">
        {!fixed ? (
          <label className="flex items-center gap-2">
            <span>Unit</span>
            <select
              aria-label="Unit to practise"
              disabled={units.length === 0}
              value={unit}
              onChange={(e) => {
                setChosen(e.target.value);
                resetMarks(null);
                setMessage(null);
              }}
              className="rounded-md border border-line bg-surface px-2 py-1"
            >
              {unit ? null : <option value="">Choose</option>}
              {units.map((u) => (
                <option key={u} value={u}>
                  {u}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <WeekRangePicker
          value={range}
          onChange={(r) => {
            setRange(r);
            setMessage(null);
          }}
          words={words}
          current={typeof current === 'number' ? current : null}
        />
        <div className="flex flex-wrap items-center gap-3">
          <BusyButton
            busy={busy}
            busyLabel={withAi ? 'Writing' : 'Making'}
            variant={primary ? 'default' : 'outline'}
            disabled={!unit || loading}
            onClick={() => void make(false)}
          >
            {withAi ? 'Write questions' : 'Make questions'}
          </BusyButton>
          {loading ? (
            <Skeleton className="h-4 w-48" />
          ) : error ? (
            <span role="alert" className="text-warn">{`Your notes could not be read. ${error}`}</span>
          ) : (
            <span className="text-ink-2">{beside}</span>
          )}
        </div>
        <div className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
          {criteria ? (
            <span>{`Self marking is on: ${criteria.length} criteria, ${criteria.reduce((s, c) => s + c.points, 0)} marks, from ${rubric?.source === 'canvas' ? 'Canvas' : 'the rubric you pasted'}.`}</span>
          ) : (
            <>
              <span>Self marking needs a rubric with a criterion for each question.</span>
              {pasting === null ? (
                <Button variant="ghost" size="sm" onClick={() => setPasting('')}>
                  Paste a rubric
                </Button>
              ) : null}
            </>
          )}
        </div>
        {pasting !== null ? (
          <div className="flex flex-col gap-2">
            <Textarea
              aria-label="Rubric text"
              placeholder="Paste the criteria and bands from your unit outline"
              rows={5}
              value={pasting}
              onChange={(e) => setPasting(e.target.value)}
            />
            <div className="flex gap-2">
              <Button size="sm" disabled={!pasting.trim()} onClick={useRubric}>
                Use this rubric
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setPasting(null)}>
                Cancel
              </Button>
            </div>
          </div>
        ) : null}
        {message ? (
          isAiSetupError(message) ? (
            <NoteRow title={message} />
          ) : (
            <AlertRow title={message} />
          )
        ) : null}
        {paper ? (
          <div className="flex flex-col gap-3">
            {paper.by === 'ai' ? (
              <p className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
                <Badge>AI generated</Badge>
                {`Written by ${assistantName(paper.provider ?? getProvidersStatus().status?.active)} from your notes. Check each answer against them.`}
              </p>
            ) : null}
            <ol className="flex flex-col gap-4">
              {paper.questions.map((q, i) => {
                const criterion = paper.selfMarkable
                  ? paper.criteria?.find((c) => c.id === q.criterionId)
                  : undefined;
                return (
                  <QuestionRow
                    key={q.id}
                    n={i + 1}
                    prompt={q.prompt}
                    answer={q.answer}
                    tags={
                      <>
                        {q.week !== null ? <Badge>{weekLabel(q.week)}</Badge> : null}
                        {q.marks !== undefined ? (
                          <span className="text-sm text-ink-2">{`${q.marks} marks`}</span>
                        ) : null}
                      </>
                    }
                    mark={marks[q.id]}
                    open={!!shown[q.id]}
                    onShow={() => setShown((s) => ({ ...s, [q.id]: true }))}
                    onMark={(m) => {
                      const next = { ...marks, [q.id]: m };
                      setMarks(next);
                      report(next, bands);
                    }}
                    whenNoAnswer={
                      q.week === null ? (
                        'Check your answer against your notes.'
                      ) : (
                        <>
                          {'Check your answer against '}
                          <Link
                            to={paths.unitWeeks(paper.unit, q.week)}
                          >{`your ${weekLabel(q.week)} notes`}</Link>
                          .
                        </>
                      )
                    }
                    marking={
                      criterion ? (
                        <BandPicker
                          criterion={criterion}
                          value={bands[q.id]}
                          label={`Band for question ${i + 1}`}
                          onChange={(p) => {
                            const next = { ...bands, [q.id]: p };
                            setBands(next);
                            report(marks, next);
                          }}
                        />
                      ) : undefined
                    }
                  />
                );
              })}
            </ol>
            {score ? (
              <div className="flex flex-col gap-1">
                <span className="text-sm text-ink-2">Estimated total</span>
                <span className="num text-lg">{`${score.points} / ${score.total}`}</span>
                <span>{`${score.percent}% ${score.band}`}</span>
                <p className="text-sm text-ink-2">
                  {score.unmarked
                    ? `${score.unmarked} ${score.unmarked === 1 ? 'question' : 'questions'} still to mark. This is your own self assessment, not a mark.`
                    : 'Your own self assessment against the rubric. Not a mark, and not what a marker would give you.'}
                </p>
              </div>
            ) : null}
          </div>
        ) : null}
      </div>
    </Section>
  );
}
