// The panel's project overview: what Vessa can see, the folder's files (and adding to them), the
// instructions and what Vessa remembers in the project.
import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { AlertRow, Button, EmptyState } from '../../ui';
import { messageOf } from '../../lib/errorText';
import { pagesText, estimateTokens } from '../workspace/budget';
import { sizeText } from '../workspace/files';
import { attachAccept } from '../attachments/attachments';
import { useIncognito } from '../chats/incognito';
import type { Project } from '../chats/projects';
import { forgetProjectMemory, projectMemory } from '../memory/projectMemory';
import { useAiBlockReason, aiBlockedTexts } from '../policy';
import { ProgressLine } from '../panel/controls';
import {
  addedText,
  addFilesIncognitoText,
  addProjectFiles,
  isShowableFile,
  listProjectFiles,
  projectContextCharacters,
  type ProjectFile,
} from './projectFiles';

/** The tokens a project's context fills before its bar is full. */
const contextTokens = 10000;

export function seenFigure(characters: number | null): string {
  if (characters === null) return 'Counting';
  if (characters <= 0) return 'Nothing yet';
  const text = pagesText(estimateTokens(characters));
  return `${text[0].toUpperCase()}${text.slice(1)} of ${Math.round(contextTokens / 750)}`;
}

function useLoaded<T>(load: () => Promise<T>, key: string) {
  const [value, setValue] = useState<{ key: string; data?: T; error?: string } | null>(null);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    load().then(
      (data) => live && setValue({ key, data }),
      (e) => live && setValue({ key, error: messageOf(e, () => 'The folder could not be read.') }),
    );
    return () => {
      live = false;
    };
    // `load` follows `key`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, attempt]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  return { ...(value?.key === key ? value : { key }), reload };
}

export interface ProjectOverviewProps {
  project: Project;
  onClose: () => void;
  onEdit: () => void;
  onOpenFile: (file: { name: string; path: string }) => void;
}

export function ProjectOverview({ project, onClose, onEdit, onOpenFile }: ProjectOverviewProps) {
  const incognito = useIncognito();
  const blocked = useAiBlockReason(project.unit, project.assessmentId);
  const files = useLoaded(() => listProjectFiles(project), `${project.id}:${project.folder}`);
  const seen = useLoaded(() => projectContextCharacters(project), project.id);
  const memory = useLoaded(() => projectMemory(project), project.id);
  const [said, setSaid] = useState<{ added: string | null; problems: string[] } | null>(null);
  const [dropping, setDropping] = useState(false);
  const [memoryError, setMemoryError] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const add = async (list: readonly File[]) => {
    if (!list.length) return;
    try {
      const r = await addProjectFiles(project, list);
      setSaid({ added: addedText(r.added), problems: r.problems });
      if (r.added.length) files.reload();
    } catch (e) {
      setSaid({ added: null, problems: [messageOf(e)] });
    }
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDropping(false);
    if (incognito) {
      setSaid({ added: null, problems: [addFilesIncognitoText] });
      return;
    }
    void add([...e.dataTransfer.files]);
  };
  const forget = async (line: string) => {
    setMemoryError(null);
    try {
      await forgetProjectMemory(project, line);
      memory.reload();
    } catch (e) {
      setMemoryError(messageOf(e));
    }
  };

  const characters = seen.data ?? (seen.error ? 0 : null);
  const tokens = characters ? estimateTokens(characters) : 0;

  return (
    <div className="flex flex-col gap-5" data-project-overview={project.id}>
      <header className="flex items-start gap-2">
        <div className="flex min-w-0 flex-col">
          <h2 className="type-section text-ink">{project.name}</h2>
          <span className="truncate font-mono text-xs text-ink-3">{project.folder}</span>
        </div>
        <Button variant="ghost" size="sm" className="ms-auto" onClick={onClose}>
          Close the panel
        </Button>
      </header>

      <section aria-label="What Vessa can see" className="flex flex-col gap-2">
        <h3 className="type-label text-ink-3">What Vessa can see</h3>
        {blocked ? (
          <>
            <p className="text-md text-ink">Nothing</p>
            <p className="text-sm text-ink-2">
              {aiBlockedTexts[blocked]} Nothing in this folder goes to Vessa, and a question here is not sent.
            </p>
          </>
        ) : (
          <>
            <ProgressLine fraction={tokens / contextTokens} label="What Vessa can see" />
            <p className="text-md text-ink" data-seen>
              {seenFigure(characters)}
            </p>
            <p className="text-sm text-ink-2">
              Every question here carries the folder&apos;s file list and the text of what you add below.
              Vessa reads any other file only when a question needs it, and the answer says which.
            </p>
          </>
        )}
      </section>

      <section
        aria-label="Files"
        className="relative flex flex-col gap-2 rounded-lg"
        data-dropping={dropping || undefined}
        onDragOver={(e) => {
          if (!e.dataTransfer.types.includes('Files')) return;
          e.preventDefault();
          setDropping(true);
        }}
        onDragLeave={() => setDropping(false)}
        onDrop={onDrop}
      >
        <div className="flex items-center gap-2">
          <h3 className="type-label text-ink-3">Files</h3>
          <Button
            variant="outline"
            size="sm"
            className="ms-auto"
            disabled={incognito}
            title={incognito ? addFilesIncognitoText : undefined}
            onClick={() => picker.current?.click()}
          >
            Add files
          </Button>
          <input
            ref={picker}
            type="file"
            multiple
            hidden
            accept={attachAccept}
            aria-label="Add files"
            onChange={(e) => {
              void add([...(e.target.files ?? [])]);
              e.target.value = '';
            }}
          />
        </div>
        {dropping ? <p className="text-sm text-ink">Drop to add to the project</p> : null}
        {files.error ? (
          <AlertRow title="The folder could not be read">{files.error}</AlertRow>
        ) : !files.data ? (
          <p className="text-sm text-ink-3">Reading the folder</p>
        ) : files.data.length === 0 ? (
          <EmptyState
            size="sm"
            title="No files yet"
            body="Drop files here, or add them, and Vessa reads them with every question in this project."
          />
        ) : (
          <ul className="flex flex-col">
            {files.data.map((f) => (
              <FileRow key={f.path} file={f} hidden={!!blocked} onOpen={onOpenFile} />
            ))}
          </ul>
        )}
        {said?.added ? (
          <p role="status" className="text-sm text-ink-2">
            {said.added}
          </p>
        ) : null}
        {said?.problems.map((p) => (
          <p key={p} role="alert" className="text-sm text-danger">
            {p}
          </p>
        ))}
        <p className="text-sm text-ink-3">
          Added files are copied into Knowledge in this folder. Vessa writes here only when you press Save,
          never over a file, and never deletes one.
        </p>
      </section>

      <section aria-label="Instructions for Vessa" className="flex flex-col gap-2">
        <div className="flex items-center gap-2">
          <h3 className="type-label text-ink-3">Instructions for Vessa</h3>
          <Button variant="ghost" size="sm" className="ms-auto" onClick={onEdit}>
            Edit
          </Button>
        </div>
        <p className="text-sm whitespace-pre-wrap text-ink-2">
          {project.instructions ||
            'None yet. Tell Vessa how to work in this project, and it follows that in every chat here.'}
        </p>
      </section>

      <section aria-label="What Vessa remembers here" className="flex flex-col gap-2">
        <h3 className="type-label text-ink-3">What Vessa remembers here</h3>
        {memory.data?.length ? (
          <ul className="flex flex-col gap-1">
            {memory.data.map((line) => (
              <li key={line} className="flex items-start gap-2 text-sm">
                <span className="flex-1">{line}</span>
                <Button variant="ghost" size="xs" disabled={incognito} onClick={() => void forget(line)}>
                  Forget this
                </Button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-ink-2">
            Nothing yet. What a chat here settles is kept, unless incognito is on.
          </p>
        )}
        {memoryError ? (
          <p role="alert" className="text-sm text-danger">
            {memoryError}
          </p>
        ) : null}
      </section>
    </div>
  );
}

function FileRow({
  file,
  hidden,
  onOpen,
}: {
  file: ProjectFile;
  hidden: boolean;
  onOpen: (file: { name: string; path: string }) => void;
}) {
  const showable = isShowableFile(file);
  const folder = file.rel.includes('/') ? file.rel.slice(0, file.rel.lastIndexOf('/')) : '';
  return (
    <li>
      <button
        type="button"
        disabled={!showable}
        title={showable ? undefined : 'This kind of file cannot be shown here'}
        className="flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-hover disabled:opacity-60"
        onClick={() => onOpen({ name: file.name, path: file.path })}
      >
        <span className="min-w-0 flex-1">
          <span className="block truncate text-ink">{file.name}</span>
          {folder || hidden ? (
            <span className="block truncate text-xs text-ink-3">
              {folder}
              {folder && hidden ? ' · ' : ''}
              {hidden ? 'Vessa does not see this' : ''}
            </span>
          ) : null}
        </span>
        <span className="num text-xs text-ink-3">{sizeText(file.size)}</span>
      </button>
    </li>
  );
}
