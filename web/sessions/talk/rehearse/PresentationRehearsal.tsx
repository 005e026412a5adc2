// Presentation rehearsal: the student presents as if for real while Vessa keeps quiet and keeps
// time; the report shows pace, fillers, pauses and section times, all measured on this computer,
// and on request Vessa's written feedback or the examiner's questions.
import { useEffect, useMemo, useState } from 'react';
import { assistantErrorText } from '../../../assistant/agent';
import { rubricFromCanvasAssessment } from '../../../assistant/marking/platform';
import { aiBlockedTexts, mayUseAiFor, useAiBlockReason } from '../../../assistant/policy';
import { rubricPromptText } from '../../../assistant/workspace/prompts';
import { MarkdownView } from '../../../notes/viewer/markdown/MarkdownView';
import { words } from '../../../platform/words';
import { useStore } from '../../../lib/store';
import { useZazOptional } from '../../../study/data/ZazProvider';
import { Button } from '../../../ui/button';
import { Input, Textarea } from '../../../ui/field';
import { cn } from '../../../ui/cn';
import { askForUnit, examinerCall } from '../calls';
import type { TalkModeProps } from '../choices';
import { useOnce, useSpeechAvailability } from '../hooks';
import { AlertLine, CallButton, MicNotice, TalkAvatar } from '../parts';
import { SpokenCall } from '../SpokenCall';
import {
  clockText,
  currentSection,
  defaultTargetMinutes,
  fillerCounts,
  isPresentation,
  measuredLines,
  overallPace,
  rehearsalFeedbackPrompt,
  targetOf,
  type RehearsalReport,
} from './measure';
import { Rehearsal } from './rehearsal';

type Mode = 'setup' | 'running' | 'report' | 'examiner';

interface Choice {
  id: string;
  unit: string;
  name: string;
}

const platformId = /^(\d+):(\d+)$/;
const paceTexts = {
  steady: 'A steady pace',
  fast: 'Fast: slow down a little',
  slow: 'Slow: pick it up a little',
};
const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

/** The unit's assessments not yet handed in, presentations first. */
export function rehearsalChoices(
  unit: string,
  assessments: readonly { id: string; unit: string; name: string; status: string }[],
): Choice[] {
  const code = unit.toUpperCase();
  const open = assessments.filter(
    (a) => a.unit.toUpperCase() === code && (a.status === 'todo' || a.status === 'doing'),
  );
  return [...open.filter((a) => isPresentation(a.name)), ...open.filter((a) => !isPresentation(a.name))];
}

/** The rubric of a learning-platform assessment as prompt text, or null. */
async function rubricText(choice: Choice): Promise<string | null> {
  const id = platformId.exec(choice.id.trim());
  if (!id) return null;
  try {
    const rubric = await rubricFromCanvasAssessment(id[1], id[2], choice.unit.toUpperCase());
    return rubric && rubric.criteria.length ? rubricPromptText(rubric) : null;
  } catch {
    return null;
  }
}

export function PresentationRehearsal({ unit, week, onLive }: TalkModeProps) {
  const zaz = useZazOptional();
  const assessments = useMemo(() => zaz?.assessments ?? [], [zaz?.assessments]);
  const choices = useMemo(() => rehearsalChoices(unit, assessments), [unit, assessments]);
  const [chosenId, setChosenId] = useState<string | null>(null);
  const chosen = choices.find((c) => c.id === chosenId) ?? choices[0] ?? null;
  const [minutes, setMinutes] = useState(defaultTargetMinutes);
  const [sectionsText, setSectionsText] = useState('');
  const [mode, setMode] = useState<Mode>('setup');
  const [feedback, setFeedback] = useState<{ working: boolean; text: string | null; error: string | null }>({
    working: false,
    text: null,
    error: null,
  });
  const blocked = useAiBlockReason(unit, chosen?.id ?? null);

  const rehearsal = useOnce(() => new Rehearsal());
  const s = useStore(rehearsal.state);

  const availability = useSpeechAvailability();
  useEffect(() => () => rehearsal.dispose(), [rehearsal]);
  useEffect(() => onLive?.(s.running), [s.running, onLive]);
  useEffect(() => {
    if (!s.running) return;
    const onKey = (e: KeyboardEvent) => {
      const t = e.target as HTMLElement | null;
      const typing = t?.closest?.('input, textarea, select, [contenteditable="true"]');
      if (e.key === 'ArrowRight' && !typing) rehearsal.nextSection();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [s.running, rehearsal]);

  const start = async () => {
    setFeedback({ working: false, text: null, error: null });
    if (await rehearsal.start(sectionsText, targetOf(minutes))) setMode('running');
  };
  const end = () => {
    rehearsal.end();
    setMode('report');
  };

  const askFeedback = async (report: RehearsalReport) => {
    if (!chosen || !report.transcript || !(await mayUseAiFor(unit, chosen.id))) return;
    // Working from here on: reading the platform's rubric can take a moment too.
    setFeedback({ working: true, text: null, error: null });
    const rubric = await rubricText(chosen);
    if (!(await mayUseAiFor(unit, chosen.id))) {
      setFeedback({ working: false, text: null, error: null });
      return;
    }
    const prompt = rehearsalFeedbackPrompt({
      unit,
      assessment: chosen.name,
      rubric,
      measured: measuredLines(report),
      transcript: report.transcript,
    });
    try {
      const text = await askForUnit(prompt, unit, assessments, chosen.id);
      setFeedback({ working: false, text, error: null });
    } catch (e) {
      setFeedback({ working: false, text: null, error: assistantErrorText(messageOf(e)) });
    }
  };

  if (mode === 'examiner' && s.report && chosen) {
    return (
      <SpokenCall
        call={examinerCall(unit, chosen.name, s.report.transcript)}
        unit={unit}
        week={week}
        onLive={onLive}
        onClose={() => setMode('report')}
      />
    );
  }

  if (mode === 'running' && s.running) {
    const target = targetOf(minutes);
    const heardPieces = s.partial ? [...s.pieces, s.partial] : s.pieces;
    const latest = s.partial?.text || s.pieces.at(-1)?.text || '';
    const fillers = fillerCounts(heardPieces).reduce((n, f) => n + f.count, 0);
    const shouldBe = currentSection(rehearsal.timedSections(), s.elapsedMs);
    const over = target !== undefined && s.elapsedMs > target;
    return (
      <section aria-label="Practice presentation" className="flex flex-col items-center gap-4">
        <p className={cn('num text-3xl font-semibold', over && 'text-warning')} aria-label="Elapsed">
          {clockText(s.elapsedMs)}
        </p>
        {target !== undefined && (
          <div className="flex w-full flex-col gap-1">
            <div className="h-1.5 w-full rounded-full bg-hover">
              <div
                className="h-1.5 rounded-full bg-action"
                style={{ width: `${Math.min(100, (s.elapsedMs / target) * 100)}%` }}
              />
            </div>
            <p className="flex justify-between text-xs text-ink-2">
              <span>{s.sections.at(-1)?.title ?? 'Presenting'}</span>
              <span>{`of ${clockText(target)}`}</span>
            </p>
          </div>
        )}
        <dl className="grid w-full grid-cols-3 gap-2 text-center">
          <Figure label="Pace" value={`${overallPace(heardPieces, s.elapsedMs)}`} unit="wpm" />
          <Figure label="Fillers heard" value={String(fillers)} />
          <Figure label="Should be on" value={shouldBe?.title ?? 'Any'} />
        </dl>
        <p className="text-sm text-ink-2">
          {latest || "Start when you're ready. Vessa is listening, not talking."}
        </p>
        <AlertLine text={s.error} />
        <div className="flex items-center gap-3">
          <CallButton live onPress={end} />
          <Button
            variant="secondary"
            title="Or press the right arrow"
            onClick={() => rehearsal.nextSection()}
          >
            Next section
          </Button>
        </div>
      </section>
    );
  }

  if (mode === 'report' && s.report) {
    return (
      <Report
        report={s.report}
        last={s.lastReport}
        error={s.error}
        blockedText={blocked ? `${aiBlockedTexts[blocked]} Timing, pace and fillers still work.` : null}
        hasAssessment={!!chosen}
        feedback={feedback}
        onAgain={() => void start()}
        onFeedback={() => void askFeedback(s.report!)}
        onExaminer={() => setMode(chosen ? 'examiner' : 'setup')}
        onSetup={() => {
          rehearsal.clear();
          setMode('setup');
        }}
      />
    );
  }

  return (
    <section aria-label="Practice presentation" className="flex flex-col gap-3">
      <div className="flex justify-center">
        <TalkAvatar phase="idle" level={0} />
      </div>
      <p className="text-sm text-ink-2">
        Present out loud as if it&apos;s the real thing. Vessa stays quiet and keeps time, then shows your
        pace, filler words, pauses and timing per section.
      </p>
      <label className="flex flex-col gap-1.5">
        <span className="text-sm font-semibold">Which assessment</span>
        <select
          className="rounded-md border border-line bg-surface px-2 py-1"
          value={chosen?.id ?? ''}
          disabled={choices.length === 0}
          onChange={(e) => setChosenId(e.target.value)}
        >
          {choices.length === 0 ? (
            <option value="">Just practising</option>
          ) : (
            choices.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))
          )}
        </select>
      </label>
      <label className="flex flex-col gap-1.5">
        <span className="text-sm font-semibold">Target time, in minutes</span>
        <Input
          inputMode="decimal"
          value={minutes}
          onChange={(e) => setMinutes(e.target.value.replace(/[^\d.]/g, ''))}
        />
      </label>
      <label className="flex flex-col gap-1.5">
        <span className="text-sm font-semibold">
          Sections, one a line, with minutes if you like (optional)
        </span>
        <Textarea
          rows={4}
          placeholder={'Intro 1\nMethod 3\nFindings 4\nConclusion 2'}
          value={sectionsText}
          onChange={(e) => setSectionsText(e.target.value)}
        />
      </label>
      {blocked && (
        <p className="text-sm text-ink-2">
          {`${aiBlockedTexts[blocked]} Timing, pace, fillers and pauses still work, because they are worked out on ${words.thisComputer}.`}
        </p>
      )}
      <div>
        <Button onClick={() => void start()}>Start presenting</Button>
      </div>
      <MicNotice availability={availability} />
      <AlertLine text={s.error} />
    </section>
  );
}

function Figure({ label, value, unit }: { label: string; value: string; unit?: string }) {
  return (
    <div className="flex flex-col">
      <dt className="text-xs text-ink-2">{label}</dt>
      <dd className="num text-lg font-semibold">
        {value}
        {unit && <span className="ml-1 text-xs font-normal text-ink-2">{unit}</span>}
      </dd>
    </div>
  );
}

export function Report({
  report,
  last,
  error,
  blockedText,
  hasAssessment,
  feedback,
  onAgain,
  onFeedback,
  onExaminer,
  onSetup,
}: {
  report: RehearsalReport;
  last: RehearsalReport | null;
  error: string | null;
  blockedText: string | null;
  hasAssessment: boolean;
  feedback: { working: boolean; text: string | null; error: string | null };
  onAgain: () => void;
  onFeedback: () => void;
  onExaminer: () => void;
  onSetup: () => void;
}) {
  const fillerTotal = report.fillers.reduce((n, f) => n + f.count, 0);
  const longest = report.pauses.reduce((m, p) => Math.max(m, p.ms), 0);
  const overBy = report.overBy;
  return (
    <section aria-label="Practice presentation" className="flex flex-col gap-4">
      <dl className="grid grid-cols-3 gap-3">
        <div>
          <dt className="text-xs text-ink-2">Time</dt>
          <dd className="num text-lg font-semibold">{clockText(report.totalMs)}</dd>
          {report.targetMs !== undefined && (
            <dd className={cn('text-sm', overBy > 0 && 'text-warning')}>
              {`${clockText(Math.abs(overBy))}${overBy > 0 ? ' over' : ' under'}`}
            </dd>
          )}
        </div>
        <div>
          <dt className="text-xs text-ink-2">Pace</dt>
          <dd className="num text-lg font-semibold">{`${report.overallWpm} wpm`}</dd>
          <dd className="text-sm">{paceTexts[report.paceWord]}</dd>
        </div>
        <div>
          <dt className="text-xs text-ink-2">Fillers heard</dt>
          <dd className="num text-lg font-semibold">{fillerTotal}</dd>
          <dd className="text-sm">
            {report.fillers.length
              ? report.fillers
                  .slice(0, 3)
                  .map((f) => `${f.word} ${f.count}`)
                  .join(', ')
              : 'None heard'}
          </dd>
        </div>
      </dl>
      {last && (
        <p className="text-sm text-ink-2">
          {`Last run: ${clockText(last.totalMs)} at ${last.overallWpm} wpm with ${last.fillers.reduce((n, f) => n + f.count, 0)} fillers.`}
        </p>
      )}
      {report.sectionTimes.length > 0 && (
        <div>
          <h4 className="font-semibold">Sections</h4>
          <ul>
            {report.sectionTimes.map((t, i) => (
              <li key={i} className={cn('flex justify-between', t.over && 'text-warning')}>
                <span>{t.title}</span>
                <span className="num">
                  {clockText(t.ms)}
                  {t.targetMs !== undefined ? ` of ${clockText(t.targetMs)}` : ''}
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}
      {report.pauses.length > 0 && (
        <p className="text-sm">
          {`${report.pauses.length} ${report.pauses.length === 1 ? 'pause' : 'pauses'} over three seconds, the longest ${clockText(longest)}.`}
        </p>
      )}
      <p className="text-xs text-ink-3">
        {`Fillers are counted from ${words.theComputer}'s transcript, which drops many "um"s, so the real number is likely higher.`}
      </p>
      <AlertLine text={error} />
      <div className="flex flex-wrap gap-2">
        <Button onClick={onAgain}>Run it again</Button>
        {blockedText ? (
          <p className="text-sm text-ink-2">{blockedText}</p>
        ) : (
          <>
            <Button
              variant="secondary"
              disabled={!hasAssessment || !report.transcript || feedback.working}
              onClick={onFeedback}
            >
              {feedback.working ? 'Vessa is reading it' : 'Feedback from Vessa'}
            </Button>
            <Button variant="secondary" disabled={!hasAssessment || !report.transcript} onClick={onExaminer}>
              Questions from the examiner
            </Button>
          </>
        )}
        <Button variant="ghost" onClick={onSetup}>
          Change setup
        </Button>
      </div>
      {feedback.text && <MarkdownView content={feedback.text} />}
      <AlertLine text={feedback.error} />
      <details>
        <summary>Transcript</summary>
        <p className="text-sm">{report.transcript || 'Nothing was heard.'}</p>
      </details>
    </section>
  );
}
