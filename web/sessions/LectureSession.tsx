// The lecture workspace: the class document beside the student's notes, the transcript taken
// down by dictation under them, and the texts made from the class in tabs.
import { useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { useProvidersStatus } from '../assistant/aiKeys';
import { isDesktopApp } from '../bridge';
import { openExternalUrl } from '../bridge/opener';
import { useNoAiMode } from '../shell/noAi';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { useSlot } from '../shell/registry';
import { AssistantOpenContext, useHoldAssistant } from '../shell/layout/assistantOpen';
import type { ModuleItem } from '../study/materials/materials';
import { Button, EmptyState, cn } from '../ui';
import { keyHint } from '../platform/keys';
import { words } from '../platform/words';
import { GeneratedView } from './GeneratedView';
import { kindSpec } from './generation';
import { MakeToolbar } from './MakeToolbar';
import {
  generatedKindOrder,
  weekLabel,
  wordsOf,
  type FileRef,
  type GeneratedKind,
  type StudySession,
} from './sessionRecord';
import type { SessionSpeech } from './sessionSpeech';
import { wordCountText } from './sessionText';
import { SessionHeader, useAutoPatch, useSaveShortcut, type Filing } from './sessionParts';
import { stampTag } from './stamps';
import { appendLine, useSessionDictation } from './useSessionDictation';
import { useSessionMake, type MakeServices } from './useSessionMake';
import type { MaterialsPhase } from './weekMaterials';
import { useDocumentPage, useRecordedTranscript, useStampKeys } from './workspaceHooks';
import {
  AskVessaButton,
  FieldEditor,
  MaterialRow,
  MoreMenu,
  PageCounter,
  StampedPreview,
  WorkspaceGrid,
  type FieldMode,
  type MoreEntry,
} from './workspaceParts';
import { askContext, isFileItem, itemFileId, recordingAddress } from './workspaceRules';
import { sessionFolderOf } from './sessionParts';

export interface WorkspaceHostProps {
  /** The host's document for the week, shown until the student picks another file. */
  deck?: FileRef | null;
  /** The week's learning-platform items. */
  items?: readonly ModuleItem[];
  materials?: MaterialsPhase;
  /** Downloads an item into the session's week folder; null when it failed (the host says why). */
  onDownload?(item: ModuleItem, stream: 'lecture' | 'tutorial'): Promise<FileRef | null>;
  /** Reads the text of one page of a document, for the assistant. */
  readPage?(file: FileRef, page: number): Promise<string>;
  /** A row of the host's that takes the heading's place above it. */
  nav?: ReactNode;
  stageHead?: ReactNode;
}

export interface LectureProps extends WorkspaceHostProps {
  unit: string;
  week: number;
  record: StudySession;
  filing: Filing;
  canGenerate: boolean;
  speech: SessionSpeech;
  makeServices?: MakeServices;
  /** The unit's modules page on the learning platform. */
  modulesUrl?: string | null;
  /** Content that replaces the document column. */
  stage?: ReactNode;
  /** Reads the week's recorded transcripts; the notes folder's when not given. */
  readRecorded?(folder: string): Promise<string>;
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
  const [notesMode, setNotesMode] = useState<FieldMode>('write');
  const [transcriptOpen, setTranscriptOpen] = useState(false);
  const [transcriptMode, setTranscriptMode] = useState<FieldMode>('write');
  const [autoStamp, setAutoStamp] = useState(true);
  const [thumbnails, setThumbnails] = useState(false);
  const [useDeck, setUseDeck] = useState(true);
  const [downloading, setDownloading] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const noAi = useNoAiMode();
  const { status } = useProvidersStatus();
  const DocumentViewer = useSlot('DocumentViewer');
  // Outside the frame (a test, a page of its own) there is no panel to ask.
  const assistant = useContext(AssistantOpenContext);
  const claudeReady = isDesktopApp() && !!status?.active;
  const top = useRef<HTMLDivElement>(null);
  const transcriptRef = useRef<HTMLElement>(null);
  useHoldAssistant(true);
  // Browsers that answer the scroll with a promise must not hand it to React as a cleanup.
  useEffect(() => {
    void top.current?.scrollIntoView?.({ block: 'start' });
  }, []);

  const shown = record.slides ?? (useDeck ? (props.deck ?? null) : null);
  const doc = useDocumentPage(shown?.path ?? null);
  const folder = sessionFolderOf(unit, week, 'lecture', record);
  const recorded = useRecordedTranscript(folder, props.readRecorded);

  const draft = transcript === record.transcript ? null : transcript;
  useAutoPatch({ notes, transcriptDraft: draft }, record, props.onPatch);

  const dictation = useSessionDictation(props.speech, (text) =>
    setTranscript((t) => appendLine(t, text, doc.multi ? stampTag('slide', doc.page) : null)),
  );
  const notesKeys = useStampKeys({ unit: 'slide', doc, autoStamp, setValue: setNotes });
  const transcriptKeys = useStampKeys({ unit: 'slide', doc, autoStamp, setValue: setTranscript });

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

  const readShownPage = async () =>
    shown && props.readPage ? props.readPage(shown, doc.page).catch(() => '') : '';
  const make = useSessionMake(
    {
      unit,
      week,
      record,
      notes,
      transcript,
      document: shown,
      slide: shown && doc.pages !== null ? { page: doc.page, unit: 'slide', read: readShownPage } : null,
      recorded: recorded.text,
      readRecorded: recorded.refresh,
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
  const selected = tab !== 'notes' && record.generated[tab] ? tab : 'notes';
  const transcriptWords = wordsOf(transcript);
  const keepDisabled = saving || transcript.trim() === '' || (transcript === record.transcript && filed);
  const listening = dictation.state === 'listening';

  let transcriptStatus = '';
  if (transcript === record.transcript && filed && transcript.trim() !== '')
    transcriptStatus = 'Kept in transcript.md';
  else if (transcript.trim() !== '') transcriptStatus = 'Held in the app until you keep it';
  else if (record.transcript.trim() !== '') transcriptStatus = 'Emptied. Save replaces transcript.md.';

  const closedLine = listening
    ? `Listening on ${words.thisComputer}. ${wordCountText(transcriptWords)} so far.`
    : transcriptWords > 0
      ? `${wordCountText(transcriptWords)}, ${filed ? 'in transcript.md' : 'held in the app until you save'}`
      : dictation.usable
        ? 'Empty. Press Record, or open this to paste one in.'
        : 'Empty. Open this to paste one in.';

  async function download(item: ModuleItem) {
    if (!props.onDownload) return;
    setDownloading(item.id);
    try {
      const file = await props.onDownload(item, 'lecture');
      if (file) props.onPatch({ slides: file });
    } finally {
      setDownloading(null);
    }
  }

  async function ask() {
    setReading(true);
    const pageText = shown && doc.pages !== null ? await readShownPage() : '';
    setReading(false);
    assistant?.openAssistant(
      askContext({
        unit,
        week,
        stream: 'lecture',
        document: shown,
        stampUnit: 'slide',
        page: doc.page,
        pages: doc.pages,
        pageText,
        field: selected === 'notes' ? notes : transcript,
      }),
    );
  }

  const recordingUrl = recordingAddress(props.items ?? []);
  const openAt = recordingUrl ?? props.modulesUrl ?? null;
  const more: MoreEntry[] = [
    {
      kind: 'note',
      text: filed
        ? `${folder}. The session folder is in your notes.`
        : 'Nothing is filed yet. Save or Make creates the folder, and your typing stays in the app until then.',
    },
    ...(shown
      ? ([
          {
            kind: 'action',
            label: 'Pick another file',
            onSelect: () => {
              setUseDeck(false);
              if (record.slides) props.onPatch({ slides: null });
            },
          },
          {
            kind: 'check',
            label: 'Thumbnails',
            help: 'A strip of every slide under the document.',
            checked: thumbnails,
            onChange: setThumbnails,
          },
        ] as MoreEntry[])
      : []),
    {
      kind: 'check',
      label: 'Preview notes',
      help: 'Read your notes back with every stamp a link to its slide.',
      checked: notesMode === 'preview',
      onChange: (on) => {
        setNotesMode(on ? 'preview' : 'write');
        setTab('notes');
      },
    },
    {
      kind: 'check',
      label: 'Auto-stamp',
      help: `Enter at the end of a paragraph writes [Slide N] when the slide has moved. ${keyHint('Mod+Enter')} stamps by hand.`,
      checked: autoStamp,
      onChange: setAutoStamp,
    },
    openAt
      ? {
          kind: 'action',
          label: recordingUrl ? 'Open the recording' : 'Open the unit in Canvas',
          help: 'Recordings live in Echo360 and cannot be downloaded. Open it there and take notes here.',
          onSelect: () => void openExternalUrl(openAt).catch(() => {}),
        }
      : {
          kind: 'note',
          text: 'Recordings live in Echo360, through Canvas, and cannot be downloaded. Open one there and take notes here.',
        },
  ];

  const fileItems = (props.items ?? []).filter(isFileItem);
  const materials = props.materials ?? 'off';
  let documentColumn: ReactNode;
  if (props.stage) documentColumn = props.stage;
  else if (shown && DocumentViewer)
    documentColumn = (
      <DocumentViewer
        path={shown.path}
        chrome="bare"
        thumbnails={thumbnails}
        page={doc.page}
        onPage={doc.setPage}
        onPages={doc.setPages}
      />
    );
  else if (materials === 'loading')
    documentColumn = <p className="p-4 text-ink-3">Looking for this week&apos;s files</p>;
  else if (fileItems.length > 0)
    documentColumn = (
      <ul aria-label={`${weekLabel(week)} files`} className="flex flex-col">
        {fileItems.map((item) => (
          <MaterialRow
            key={item.id}
            item={item}
            note={item.type === 'Page' ? 'A file linked inside a Canvas page' : null}
            action={{
              label: downloading === item.id ? 'Downloading' : 'Download',
              disabled: downloading !== null || !props.onDownload || itemFileId(item) === null,
              onClick: () => void download(item),
            }}
          />
        ))}
      </ul>
    );
  else
    documentColumn = (
      <EmptyState
        title={
          materials === 'error'
            ? 'Canvas materials could not be loaded'
            : `No files in ${weekLabel(week).toLowerCase()} yet`
        }
        body={
          materials === 'error'
            ? 'Check your Canvas token in Settings, then open this week again.'
            : materials === 'off'
              ? 'Connect Canvas in Settings to pull your lecture slides, or write your notes here without them.'
              : 'Canvas has nothing filed under this week. Write your notes here anyway.'
        }
      />
    );

  const notices = [
    restored ? 'The transcript you had not kept yet is back. Keep files it in transcript.md.' : null,
    dictation.error ?? dictation.blocked,
  ];
  const askTitle =
    shown && !props.stage ? 'Ask Vessa about the slide on screen' : `Ask Vessa about ${unit} week ${week}`;
  const avatar = assistantBusy(make.running !== null, reading)
    ? 'thinking'
    : assistant?.open
      ? 'listening'
      : 'idle';

  return (
    <div ref={top} className="flex flex-col gap-4" data-testid="lecture-session">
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
        nav={props.nav}
        controls={props.stage ? null : <PageCounter unit="slide" doc={doc} />}
        more={<MoreMenu entries={more} />}
        notes={notices}
      />
      <WorkspaceGrid
        notice={notices.some(Boolean) || !!props.filing.notice}
        left={
          <section aria-label="Class document" className="flex min-h-64 flex-col gap-2">
            {props.stageHead}
            {documentColumn}
          </section>
        }
        right={
          <section
            aria-label={`Week ${week} notes`}
            className="flex min-h-full flex-col gap-3"
            data-tour="study-notes"
          >
            <div className="flex flex-wrap items-center gap-2">
              <h2 className="text-lg font-semibold">Week {week} notes</h2>
              <span className="text-sm text-ink-2">{wordCountText(wordsOf(notes))}</span>
              <span className="ml-auto flex items-center gap-1">
                {dictation.usable ? (
                  <Button
                    size="sm"
                    variant="outline"
                    data-tour="study-record"
                    title={
                      dictation.blocked ??
                      (listening
                        ? 'Stop recording'
                        : `Record: transcribe the lecture on ${words.thisComputer}. Audio is never sent anywhere.`)
                    }
                    disabled={!!dictation.blocked || dictation.state === 'starting'}
                    onClick={() => (listening ? dictation.stop() : void dictation.start())}
                  >
                    {listening ? (
                      <>
                        <span
                          aria-hidden="true"
                          className="mr-1 inline-block size-2 animate-pulse rounded-full bg-danger"
                        />
                        Stop
                      </>
                    ) : (
                      'Record'
                    )}
                  </Button>
                ) : null}
                {noAi || !assistant ? null : (
                  <AskVessaButton title={askTitle} state={avatar} onAsk={() => void ask()} />
                )}
              </span>
            </div>
            {!noAi && <MakeToolbar make={make} generated={record.generated} />}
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
                    aria-selected={selected === k}
                    className={cn(
                      'rounded-md px-2.5 py-1 text-sm',
                      selected === k ? 'bg-hover text-ink' : 'text-ink-2',
                    )}
                    onClick={() => setTab(k)}
                  >
                    {k === 'notes' ? 'Notes' : kindSpec(k).tab}
                  </button>
                ))}
              </div>
            )}
            {selected === 'notes' ? (
              <FieldEditor
                label="My notes"
                tour="study-write"
                value={notes}
                onChange={setNotes}
                rows={10}
                placeholder="Type. Enter starts a new paragraph and stamps the slide when it has moved."
                mode={notesMode}
                onMode={setNotesMode}
                doc={doc}
                onKeyDown={notesKeys}
              />
            ) : (
              <GeneratedView
                kind={selected}
                text={record.generated[selected]!}
                unit={unit}
                week={week}
                running={make.running === selected}
                onMakeAgain={() => void make.run(selected)}
              />
            )}
            <section
              ref={transcriptRef}
              aria-label="Transcript"
              className="flex flex-col gap-2 rounded-md border border-line p-3"
            >
              <button
                type="button"
                aria-expanded={transcriptOpen}
                className="flex flex-col items-start text-left"
                onClick={() => {
                  const open = !transcriptOpen;
                  setTranscriptOpen(open);
                  if (open)
                    requestAnimationFrame(() =>
                      transcriptRef.current?.scrollIntoView?.({ block: 'nearest' }),
                    );
                }}
              >
                <h3 className="font-semibold">Transcript</h3>
                <span className="text-sm text-ink-2" data-testid="transcript-line">
                  {closedLine}
                </span>
              </button>
              {transcriptOpen && listening ? (
                <div className="flex flex-col gap-2" data-testid="transcript-live">
                  <StampedPreview text={transcript} doc={doc} />
                  {dictation.partial && <p className="text-sm italic text-ink-2">{dictation.partial}</p>}
                  <p className="text-xs text-ink-3">
                    Audio stays on {words.thisComputer} and is never sent anywhere. Check your unit&apos;s
                    rules before recording a lecture.
                  </p>
                </div>
              ) : null}
              {transcriptOpen && !listening ? (
                <>
                  <FieldEditor
                    label="Transcript"
                    value={transcript}
                    onChange={setTranscript}
                    rows={8}
                    placeholder={
                      dictation.usable
                        ? 'Press Record, or paste a transcript here.'
                        : 'Paste a transcript here.'
                    }
                    mode={transcriptMode}
                    onMode={setTranscriptMode}
                    doc={doc}
                    onKeyDown={transcriptKeys}
                  />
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
                </>
              ) : null}
            </section>
          </section>
        }
      />
    </div>
  );
}

const assistantBusy = (making: boolean, reading: boolean) => making || reading;
