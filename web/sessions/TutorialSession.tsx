// The tutorial workspace: the attempt, the worked solution and where it went wrong, beside the
// question sheet or the released solution, with the week flagged for revision from here.
import { useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { useNoAiMode } from '../shell/noAi';
import { useSlot } from '../shell/registry';
import { AssistantOpenContext, useHoldAssistant } from '../shell/layout/assistantOpen';
import { keyHint } from '../platform/keys';
import type { ModuleItem } from '../study/materials/materials';
import { Button, EmptyState, cn } from '../ui';
import type { WorkspaceHostProps } from './LectureSession';
import { weekLabel, wordsOf, type FileRef, type StudySession } from './sessionRecord';
import { wordCountText } from './sessionText';
import { SessionHeader, sessionFolderOf, useAutoPatch, useSaveShortcut, type Filing } from './sessionParts';
import { useDocumentPage, useStampKeys } from './workspaceHooks';
import {
  AskVessaButton,
  FieldEditor,
  MaterialRow,
  MoreMenu,
  PageCounter,
  WorkspaceGrid,
  type FieldMode,
  type MoreEntry,
} from './workspaceParts';
import { askContext, isFileItem, itemFileId, moduleItemRole } from './workspaceRules';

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

export interface TutorialProps extends WorkspaceHostProps {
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
  const [mode, setMode] = useState<FieldMode>('write');
  const [autoStamp, setAutoStamp] = useState(true);
  const [thumbnails, setThumbnails] = useState(false);
  const [useDeck, setUseDeck] = useState(true);
  const [saving, setSaving] = useState(false);
  const [downloading, setDownloading] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const DocumentViewer = useSlot('DocumentViewer');
  const noAi = useNoAiMode();
  // Outside the frame (a test, a page of its own) there is no panel to ask.
  const assistant = useContext(AssistantOpenContext);
  const top = useRef<HTMLDivElement>(null);
  useHoldAssistant(true);
  // Browsers that answer the scroll with a promise must not hand it to React as a cleanup.
  useEffect(() => {
    void top.current?.scrollIntoView?.({ block: 'start' });
  }, []);
  useAutoPatch(values, record, props.onPatch);

  const solutionShown = selected === 'solution' && !!record.solutionFile;
  const shown: FileRef | null = solutionShown
    ? record.solutionFile
    : (record.questions ?? (useDeck ? (props.deck ?? null) : null));
  const doc = useDocumentPage(shown?.path ?? null);
  const setField = (value: string) => setValues((v) => ({ ...v, [selected]: value }));
  const keys = useStampKeys({ unit: 'page', doc, autoStamp, setValue: setField });

  const dirty = fields.some((f) => values[f.field] !== record[f.field]);
  const filed = !!record.sessionPath;
  const canSave = !saving && (dirty || !filed);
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
  const folder = sessionFolderOf(unit, week, 'tutorial', record);
  const items = props.items ?? [];
  const materials = props.materials ?? 'off';

  async function download(item: ModuleItem, into: 'questions' | 'solutionFile') {
    if (!props.onDownload) return;
    setDownloading(item.id);
    try {
      const file = await props.onDownload(item, 'tutorial');
      if (file) props.onPatch({ [into]: file });
    } finally {
      setDownloading(null);
    }
  }
  const rows = (list: ModuleItem[], into: 'questions' | 'solutionFile') => (
    <ul className="flex flex-col">
      {list.map((item) => (
        <MaterialRow
          key={item.id}
          item={item}
          note={item.type === 'Page' ? 'A file linked inside a Canvas page' : null}
          action={{
            label: downloading === item.id ? 'Downloading' : 'Download',
            disabled: downloading !== null || !props.onDownload || itemFileId(item) === null,
            onClick: () => void download(item, into),
          }}
        />
      ))}
    </ul>
  );
  const solutionItems = items.filter((i) => isFileItem(i) && moduleItemRole(i) === 'solution');
  const sheetItems = items.filter((i) => isFileItem(i) && moduleItemRole(i) !== 'solution');

  let left: ReactNode;
  if (shown && DocumentViewer)
    left = (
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
    left = <p className="p-4 text-ink-3">Looking for this week&apos;s files</p>;
  else if (sheetItems.length > 0) left = rows(sheetItems, 'questions');
  else
    left = (
      <EmptyState
        title={
          materials === 'error'
            ? 'Canvas materials could not be loaded'
            : `No tutorial files in ${weekLabel(week).toLowerCase()} yet`
        }
        body={
          materials === 'error'
            ? 'Check your Canvas token in Settings, then open this week again.'
            : materials === 'off'
              ? 'Connect Canvas in Settings to pull the question sheet, or type your attempt here without it.'
              : 'Canvas has no tutorial sheet filed under this week. Type your attempt here anyway.'
        }
      />
    );

  let note: ReactNode = spec.note;
  if (selected === 'solution') {
    note = record.solutionFile
      ? `The released solution is on the left, filed at ${record.solutionFile.path}.`
      : solutionItems.length > 0
        ? rows(solutionItems, 'solutionFile')
        : 'Tutors post solutions after the class. Paste it in when it lands, or download it here once Canvas has it.';
  }

  const more: MoreEntry[] = [
    {
      kind: 'note',
      text: filed
        ? `${folder}. The session folder is in your notes.`
        : 'Nothing is filed yet. Save makes the folder, and your typing stays in the app until then.',
    },
    ...(shown
      ? ([
          {
            kind: 'action',
            label: 'Pick another file',
            onSelect: () => {
              if (solutionShown) props.onPatch({ solutionFile: null });
              else {
                setUseDeck(false);
                if (record.questions) props.onPatch({ questions: null });
              }
            },
          },
          {
            kind: 'check',
            label: 'Thumbnails',
            help: 'A strip of every page under the document.',
            checked: thumbnails,
            onChange: setThumbnails,
          },
        ] as MoreEntry[])
      : []),
    {
      kind: 'check',
      label: 'Preview',
      help: 'Read this field back with every stamp a link to its page.',
      checked: mode === 'preview',
      onChange: (on) => setMode(on ? 'preview' : 'write'),
    },
    {
      kind: 'check',
      label: 'Auto-stamp',
      help: `Enter at the end of a paragraph writes [Page N] when the page has moved. ${keyHint('Mod+Enter')} stamps by hand.`,
      checked: autoStamp,
      onChange: setAutoStamp,
    },
  ];

  async function ask() {
    setReading(true);
    const pageText =
      shown && doc.pages !== null && props.readPage
        ? await props.readPage(shown, doc.page).catch(() => '')
        : '';
    setReading(false);
    assistant?.openAssistant(
      askContext({
        unit,
        week,
        stream: 'tutorial',
        document: shown,
        stampUnit: 'page',
        page: doc.page,
        pages: doc.pages,
        pageText,
        field: values[selected],
      }),
    );
  }
  const askTitle = shown ? 'Ask Vessa about the page on screen' : `Ask Vessa about ${unit} week ${week}`;

  return (
    <div ref={top} className="flex flex-col gap-4" data-testid="tutorial-session">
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
        nav={props.nav}
        controls={
          <>
            <PageCounter unit="page" doc={doc} />
            <Button
              size="sm"
              variant="outline"
              aria-pressed={record.flagged}
              title={`Flagged weeks go to the front of the Exams revision queue for ${unit}`}
              onClick={() => props.onPatch({ flagged: !record.flagged })}
            >
              {record.flagged ? 'Flagged for revision' : 'Flag for revision'}
            </Button>
          </>
        }
        more={<MoreMenu entries={more} />}
        notes={[]}
      />
      <WorkspaceGrid
        notice={!!props.filing.notice}
        left={
          <section aria-label="Tutorial document" className="flex min-h-64 flex-col gap-2">
            {props.stageHead}
            {left}
          </section>
        }
        right={
          <section aria-label={`Week ${week} tutorial`} className="flex min-h-full flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2">
              <h2 className="text-lg font-semibold">Week {week} tutorial</h2>
              <span className="text-sm text-ink-2">{wordCountText(total)}</span>
              {noAi || !assistant ? null : (
                <span className="ml-auto">
                  <AskVessaButton
                    title={askTitle}
                    state={reading ? 'thinking' : assistant?.open ? 'listening' : 'idle'}
                    onAsk={() => void ask()}
                  />
                </span>
              )}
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
            <FieldEditor
              label={spec.heading}
              heading={
                <>
                  <h3 className="font-semibold">{spec.heading}</h3>
                  {selected === 'solution' && !values.solution.trim() && !record.solutionFile ? (
                    <span className="text-xs text-ink-3">Not released yet</span>
                  ) : null}
                </>
              }
              value={values[selected]}
              onChange={setField}
              rows={10}
              placeholder={spec.placeholder}
              mode={mode}
              onMode={setMode}
              doc={doc}
              onKeyDown={keys}
              note={note}
            />
          </section>
        }
      />
    </div>
  );
}
