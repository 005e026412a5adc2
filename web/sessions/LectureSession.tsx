// The lecture workspace: the class document beside the student's notes, the transcript taken
// down by dictation under them, and the texts made from the class in tabs.
import { useState } from 'react';
import { useProvidersStatus } from '../assistant/aiKeys';
import { isDesktopApp } from '../bridge';
import { useNoAiMode } from '../shell/noAi';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { useSlot } from '../shell/registry';
import { Button, EmptyState, Textarea, cn } from '../ui';
import { words } from '../platform/words';
import { GeneratedView } from './GeneratedView';
import { generatedKinds, kindSpec } from './generation';
import {
  generatedKindOrder,
  weekLabel,
  wordsOf,
  type GeneratedKind,
  type StudySession,
} from './sessionRecord';
import type { SessionSpeech } from './sessionSpeech';
import { wordCountText } from './sessionText';
import { SessionHeader, useAutoPatch, useSaveShortcut, type Filing } from './sessionParts';
import { appendLine, useSessionDictation } from './useSessionDictation';
import { useSessionMake, type MakeServices } from './useSessionMake';

export interface LectureProps {
  unit: string;
  week: number;
  record: StudySession;
  filing: Filing;
  canGenerate: boolean;
  speech: SessionSpeech;
  makeServices?: MakeServices;
  onPatch(fields: Partial<StudySession>): void;
  onSave(fields: Partial<StudySession>): Promise<void>;
  ensureFolder(fields: Partial<StudySession>): Promise<string | null>;
}

export function LectureSession(props: LectureProps) {
  const { unit, week, record } = props;
  const [notes, setNotes] = useState(record.notes);
  // A transcript not kept before the workspace last closed comes back from the record's draft.
  const [transcript, setTranscript] = useState(record.transcriptDraft ?? record.transcript);
  const [restored] = useState(
    record.transcriptDraft !== null && record.transcriptDraft !== record.transcript,
  );
  const [saving, setSaving] = useState(false);
  const [tab, setTab] = useState<'notes' | GeneratedKind>('notes');
  const [makeMore, setMakeMore] = useState<GeneratedKind | ''>('');
  const noAi = useNoAiMode();
  const { status } = useProvidersStatus();
  const DocumentViewer = useSlot('DocumentViewer');
  const claudeReady = isDesktopApp() && !!status?.active;

  const draft = transcript === record.transcript ? null : transcript;
  useAutoPatch({ notes, transcriptDraft: draft }, record, props.onPatch);

  const dictation = useSessionDictation(props.speech, (text) =>
    setTranscript((t) => appendLine(t, text, null)),
  );

  const dirty = notes !== record.notes || transcript !== record.transcript;
  const filed = !!record.sessionPath;
  const canSave = !saving && (dirty || !filed);
  async function save() {
    if (!canSave) return;
    setSaving(true);
    try {
      await props.onSave({ notes, transcript, transcriptDraft: null });
    } finally {
      setSaving(false);
    }
  }
  useSaveShortcut(canSave, () => void save());

  const make = useSessionMake(
    {
      unit,
      week,
      record,
      notes,
      transcript,
      document: record.slides,
      canGenerate: props.canGenerate,
      claudeReady,
      onGenerated(kind, g) {
        props.onPatch({ generated: { ...record.generated, [kind]: g } });
        setTab(kind);
      },
      ensureFolder: () => props.ensureFolder({ notes, transcript, transcriptDraft: null }),
    },
    props.makeServices,
  );

  const tabs = generatedKindOrder.filter((k) => record.generated[k]);
  const shown = tab !== 'notes' && record.generated[tab] ? tab : 'notes';
  const transcriptWords = wordsOf(transcript);
  const keepDisabled = saving || transcript.trim() === '' || (transcript === record.transcript && filed);

  let transcriptStatus = '';
  if (transcript === record.transcript && filed && transcript.trim() !== '')
    transcriptStatus = 'Kept in transcript.md';
  else if (transcript.trim() !== '') transcriptStatus = 'Held in the app until you keep it';
  else if (record.transcript.trim() !== '') transcriptStatus = 'Emptied. Save replaces transcript.md.';

  const closedLine =
    dictation.state === 'listening'
      ? `Listening on ${words.thisComputer}. ${wordCountText(transcriptWords)} so far.`
      : transcriptWords > 0
        ? `${wordCountText(transcriptWords)}, ${filed ? 'in transcript.md' : 'held in the app until you save'}`
        : dictation.usable
          ? 'Empty. Press Record, or open this to paste one in.'
          : 'Empty. Open this to paste one in.';

  return (
    <div className="flex flex-col gap-4" data-testid="lecture-session">
      <SessionHeader
        title={`Week ${week} lecture, ${unit}`}
        unit={unit}
        week={week}
        stream="lecture"
        dirty={dirty}
        filing={props.filing}
        saving={saving}
        canSave={canSave}
        onSave={() => void save()}
        notes={[
          restored ? 'The transcript you had not kept yet is back. Keep files it in transcript.md.' : null,
          dictation.error ?? dictation.blocked,
        ]}
      />
      <div className="grid gap-5 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <section aria-label="Class document" className="min-h-64">
          {record.slides && DocumentViewer ? (
            <DocumentViewer path={record.slides.path} />
          ) : (
            <EmptyState
              title={`No files in ${weekLabel(week).toLowerCase()} yet`}
              body="Canvas has nothing filed under this week. Write your notes here anyway."
            />
          )}
        </section>
        <section aria-label={`Week ${week} notes`} className="flex flex-col gap-3" data-tour="study-notes">
          <div className="flex items-center justify-between gap-2">
            <h2 className="text-lg font-semibold">Week {week} notes</h2>
            <span className="text-sm text-ink-2">{wordCountText(wordsOf(notes))}</span>
          </div>
          {!noAi && (
            <div
              role="toolbar"
              aria-label="Make from this class"
              className="flex flex-wrap items-center gap-2"
              data-tour="study-tools"
            >
              {(['clean', 'summary'] as const).map((k) => {
                const why = make.why(k);
                const spec = kindSpec(k);
                return (
                  <Button
                    key={k}
                    size="sm"
                    variant="outline"
                    data-tour={`study-${k}`}
                    title={why ?? spec.help}
                    disabled={make.running !== null}
                    onClick={() => void make.run(k)}
                  >
                    {make.running === k ? `Making ${spec.tab.toLowerCase()}` : spec.label}
                  </Button>
                );
              })}
              <select
                aria-label="Make more"
                className="h-7 rounded-md border border-line bg-transparent px-2 text-sm"
                value={makeMore}
                disabled={make.running !== null}
                onChange={(e) => {
                  const k = e.target.value as GeneratedKind;
                  setMakeMore('');
                  if (k) void make.run(k);
                }}
              >
                <option value="">
                  {make.running && !kindSpec(make.running).fromClass
                    ? `Making ${kindSpec(make.running).tab.toLowerCase()}`
                    : 'Make more'}
                </option>
                {generatedKinds
                  .filter((k) => !k.fromClass)
                  .map((k) => (
                    <option key={k.kind} value={k.kind} disabled={make.why(k.kind) !== null}>
                      {k.label}
                    </option>
                  ))}
              </select>
            </div>
          )}
          {!noAi && props.canGenerate && !claudeReady && (
            <p className="text-sm text-ink-2">
              Claude is not connected, so Make stays switched off.{' '}
              <PageLink to={paths.settings('ai')} plain>
                Add your API key in Settings
              </PageLink>
              .
            </p>
          )}
          {make.error && (
            <div role="alert" className="rounded-md border border-line p-3 text-sm">
              <p className="font-medium">
                {/^(Add your own AI key in Settings|Vessa needs the Lumora desktop app)/.test(make.error)
                  ? 'Vessa is not set up yet'
                  : 'That did not generate'}
              </p>
              <p>{make.error}</p>
              <Button size="sm" variant="text" onClick={make.dismissError}>
                Dismiss
              </Button>
            </div>
          )}
          {tabs.length > 0 && (
            <div role="tablist" aria-label="Notes and made texts" className="flex gap-1">
              {(['notes', ...tabs] as const).map((k) => (
                <button
                  key={k}
                  role="tab"
                  aria-selected={shown === k}
                  className={cn(
                    'rounded-md px-2.5 py-1 text-sm',
                    shown === k ? 'bg-hover text-ink' : 'text-ink-2',
                  )}
                  onClick={() => setTab(k)}
                >
                  {k === 'notes' ? 'Notes' : kindSpec(k).tab}
                </button>
              ))}
            </div>
          )}
          {shown === 'notes' ? (
            <Textarea
              aria-label="My notes"
              data-tour="study-write"
              rows={10}
              className="min-h-48 rounded-md border border-line px-3"
              placeholder="Type. Enter starts a new paragraph and stamps the slide when it has moved."
              value={notes}
              onChange={(e) => setNotes(e.target.value)}
            />
          ) : (
            <GeneratedView
              kind={shown}
              text={record.generated[shown]!}
              unit={unit}
              week={week}
              running={make.running === shown}
              onMakeAgain={() => void make.run(shown)}
            />
          )}
          <section aria-label="Transcript" className="flex flex-col gap-2 rounded-md border border-line p-3">
            <div className="flex items-center justify-between gap-2">
              <h3 className="font-semibold">Transcript</h3>
              {dictation.usable && (
                <Button
                  size="sm"
                  variant="outline"
                  data-tour="study-record"
                  title={
                    dictation.blocked ??
                    (dictation.state === 'listening'
                      ? 'Stop recording'
                      : `Record: transcribe the lecture on ${words.thisComputer}. Audio is never sent anywhere.`)
                  }
                  disabled={!!dictation.blocked || dictation.state === 'starting'}
                  onClick={() =>
                    dictation.state === 'listening' ? dictation.stop() : void dictation.start()
                  }
                >
                  {dictation.state === 'listening' ? 'Stop' : 'Record'}
                </Button>
              )}
            </div>
            <p className="text-sm text-ink-2" data-testid="transcript-line">
              {closedLine}
            </p>
            <Textarea
              aria-label="Transcript"
              rows={8}
              className="min-h-32 rounded-md border border-line px-3"
              placeholder={
                dictation.usable ? 'Press Record, or paste a transcript here.' : 'Paste a transcript here.'
              }
              value={transcript}
              onChange={(e) => setTranscript(e.target.value)}
            />
            {dictation.state === 'listening' && (
              <>
                {dictation.partial && <p className="text-sm italic text-ink-2">{dictation.partial}</p>}
                <p className="text-xs text-ink-3">
                  Audio stays on {words.thisComputer} and is never sent anywhere. Check your unit&apos;s rules
                  before recording a lecture.
                </p>
              </>
            )}
            {(transcriptWords > 0 || record.transcript.trim() !== '') && (
              <div className="flex flex-wrap items-center gap-2">
                <Button size="sm" variant="outline" disabled={keepDisabled} onClick={() => void save()}>
                  Keep
                </Button>
                <Button
                  size="sm"
                  variant="ghost"
                  disabled={transcript === ''}
                  onClick={() => setTranscript('')}
                >
                  Discard
                </Button>
                <span className="text-sm text-ink-2">{transcriptStatus}</span>
              </div>
            )}
          </section>
        </section>
      </div>
    </div>
  );
}
