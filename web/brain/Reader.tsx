// The open note: its meta line, body, backlinks, and the rename and delete forms.
import { words } from '../platform/words';
import { useEffect, useRef, useState } from 'react';
import { Button, Input } from '../ui';
import { MarkdownView, readNote, vaultReveal, type ReadNote } from '../notes';
import {
  changeRefusal,
  noteNameProblem,
  removeNote,
  renameNote,
  titleInside,
  type ChangeContext,
  type LibraryNote,
} from '../notes/library';
import { splitFrontmatter } from '../notes/frontmatter';
import { messageOf } from '../lib/errorText';
import { useSlot } from '../shell/registry';

const docEnding = /\.(?:md|txt|docx|pdf|pptx|key|pages|xlsx|numbers|rtf|csv)$/i;
const bareTitle = (t: string) =>
  t
    .replace(/^Imported - /, '')
    .replace(docEnding, '')
    .trim()
    .toLowerCase();

/** The body without HTML comments and a first heading that repeats the title. */
export function readerBody(content: string, title: string): string {
  const body = splitFrontmatter(content).body.replace(/<!--[\s\S]*?-->/g, '');
  const first = /^\s*# (.*)\n?/.exec(body);
  return first && bareTitle(first[1]!) === bareTitle(title) ? body.slice(first[0].length) : body;
}

export function ConfirmInline({
  question,
  detail,
  confirm,
  keep = 'Keep it',
  onConfirm,
  onCancel,
}: {
  question: string;
  detail: string;
  confirm: string;
  keep?: string;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const keepRef = useRef<HTMLButtonElement>(null);
  useEffect(() => keepRef.current?.focus(), []);
  return (
    <div role="alertdialog" aria-label={question} className="rounded-md border border-line p-3">
      <p className="font-medium">{question}</p>
      <p className="text-sm text-ink-2">{detail}</p>
      <div className="mt-2 flex gap-2">
        <Button variant="destructive-solid" size="sm" onClick={onConfirm}>
          {confirm}
        </Button>
        <Button ref={keepRef} variant="outline" size="sm" onClick={onCancel}>
          {keep}
        </Button>
      </div>
    </div>
  );
}

const linksText = (n: number) => (n === 1 ? '1 note links' : `${n} notes link`);
/** Said after the note when its recording's audio stayed behind. */
export const audioLeftText = 'The audio could not be removed.';
const two = (n: number) => String(n).padStart(2, '0');
const when = new Intl.DateTimeFormat('en-AU', { dateStyle: 'medium', timeStyle: 'short' });

export function Reader({
  note,
  ctx,
  full,
  onFull,
  onChanged,
  onDeleted,
  onOpen,
  toast,
}: {
  note: LibraryNote;
  ctx: ChangeContext;
  full: boolean;
  onFull: (full: boolean) => void;
  onChanged: (path: string) => void;
  onDeleted: () => void;
  onOpen: (path: string) => void;
  toast: (text: string) => void;
}) {
  const [read, setRead] = useState<ReadNote | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [mode, setMode] = useState<'read' | 'rename' | 'delete'>('read');
  const [name, setName] = useState('');
  const [formError, setFormError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setRead(null);
    setError(null);
    setMode('read');
    readNote(note.path).then(
      (r) => live && setRead(r),
      (e) => live && setError(messageOf(e, () => 'That note could not be read')),
    );
    return () => {
      live = false;
    };
  }, [note.path, attempt]);

  const busyRecording = useSlot('recordingNoteBusyMessage');
  const deleteAudio = useSlot('deleteRecordingAudio');
  const RecordingView = useSlot('RecordingView');
  const refusal = changeRefusal(note.path, ctx);
  const fileName = note.path.split('/').pop()!.replace(/\.md$/i, '');
  const backlinks = read?.backlinks ?? [];
  const meta = [
    note.word,
    note.unit,
    note.week !== null ? `Week ${two(note.week)}` : null,
    note.date ? `${note.recording ? 'Recorded' : 'Edited'} ${when.format(new Date(note.date))}` : null,
  ]
    .filter(Boolean)
    .join(' · ');

  const rename = async () => {
    const problem = noteNameProblem(name);
    if (problem) return setFormError(problem);
    // The recorder may have started writing this note since the form opened.
    const busy = busyRecording?.(note.path);
    if (busy) return setFormError(busy);
    try {
      const result = await renameNote(note.path, name);
      const tidy = name.trim().replace(/\.md$/i, '').replace(/\s+/g, ' ');
      toast(
        result.titleUpdated
          ? `Renamed to ${tidy}`
          : `Renamed to ${tidy}, but Lumora couldn't update the title inside the note`,
      );
      setMode('read');
      onChanged(result.path);
    } catch (e) {
      setFormError(messageOf(e, () => "That didn't work. Try again."));
    }
  };

  const remove = async () => {
    const busy = busyRecording?.(note.path);
    if (busy) return toast(busy);
    try {
      await removeNote(note.path);
      const audio = note.recording?.recording;
      // The note is gone either way; audio left behind is not claimed as deleted with it.
      let audioLeft = false;
      if (audio && deleteAudio) await deleteAudio(audio).catch(() => (audioLeft = true));
      toast(audioLeft ? `Deleted ${note.title}. ${audioLeftText}` : `Deleted ${note.title}`);
      onDeleted();
    } catch (e) {
      toast(messageOf(e, () => "That didn't work. Try again."));
    }
  };

  const inside = read ? titleInside(read.content, fileName) : null;
  return (
    <article aria-label={note.title} data-path={note.path} className="flex min-w-0 flex-1 flex-col gap-3">
      <div className="flex flex-wrap gap-2">
        <Button variant="ghost" size="sm" onClick={() => onFull(!full)}>
          {full ? 'Back to library' : 'Full screen'}
        </Button>
        <Button
          variant="outline"
          size="sm"
          disabled={refusal !== null}
          title={refusal ?? undefined}
          onClick={() => {
            setName('');
            setFormError(null);
            setMode('rename');
          }}
        >
          Rename
        </Button>
        <Button
          variant="outline"
          size="sm"
          disabled={refusal !== null}
          title={refusal ?? undefined}
          onClick={() => setMode('delete')}
        >
          Delete
        </Button>
        <Button
          variant="ghost"
          size="sm"
          onClick={() => void vaultReveal(note.path, 'reveal').catch(() => toast(words.noteNotShown))}
        >
          {words.showInFileManager}
        </Button>
      </div>
      <h2 className="text-xl font-semibold">{note.title}</h2>
      <p className="text-sm text-ink-3">{meta}</p>
      {refusal ? <p className="text-sm text-ink-2">{refusal}</p> : null}
      {mode === 'rename' ? (
        <form
          className="flex flex-col gap-2 rounded-md border border-line p-3"
          onSubmit={(e) => {
            e.preventDefault();
            void rename();
          }}
        >
          <label className="text-sm" htmlFor="brain-rename">
            New name
          </label>
          <Input
            id="brain-rename"
            autoFocus
            placeholder={fileName}
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          {backlinks.length ? (
            <p className="text-sm">
              {linksText(backlinks.length)} to this one by name. Those links stop working until you update
              them.
            </p>
          ) : null}
          {inside ? (
            <p className="text-sm">
              This note's title, {inside}, is written inside it and stays as it is. Only the file name
              changes.
            </p>
          ) : null}
          {formError ? (
            <p role="alert" className="text-sm text-danger">
              {formError}
            </p>
          ) : null}
          <div className="flex gap-2">
            <Button type="submit" size="sm">
              Rename
            </Button>
            <Button type="button" variant="ghost" size="sm" onClick={() => setMode('read')}>
              Cancel
            </Button>
          </div>
        </form>
      ) : null}
      {mode === 'delete' ? (
        <ConfirmInline
          question={`Delete ${note.title}?`}
          detail={`The file ${note.path} is removed from your notes folder.${
            backlinks.length
              ? ` ${linksText(backlinks.length)} to it and will show a link that goes nowhere.`
              : ''
          }${note.audio ? ' This also deletes its audio.' : ''} This can't be undone.`}
          confirm="Delete note"
          onConfirm={() => void remove()}
          onCancel={() => setMode('read')}
        />
      ) : null}
      {error ? (
        <div role="alert">
          <p>{error}</p>
          <Button variant="outline" size="sm" onClick={() => setAttempt((a) => a + 1)}>
            Retry
          </Button>
        </div>
      ) : read && note.recording && RecordingView ? (
        <RecordingView content={read.content} />
      ) : read ? (
        <MarkdownView content={readerBody(read.content, note.title)} links={read.links} onOpen={onOpen} />
      ) : (
        <p className="text-ink-3">Reading your notes</p>
      )}
      <section aria-label="Backlinks" className="border-t border-line pt-3">
        <h3 className="font-medium">
          Backlinks <span className="text-ink-3">{backlinks.length}</span>
        </h3>
        {backlinks.length === 0 ? (
          <p className="text-sm text-ink-3">
            No other note links to this one. Add a wikilink and it shows up here.
          </p>
        ) : (
          <ul>
            {backlinks.map((b) => (
              <li key={b.path}>
                <button type="button" className="text-link" onClick={() => onOpen(b.path)}>
                  {b.title}
                </button>
                <p className="text-sm text-ink-3">
                  {b.context
                    .replace(/\[\[([^\]|]+)\|([^\]]+)\]\]/g, '$2')
                    .replace(/\[\[([^\]]+)\]\]/g, (_, t: string) =>
                      t.split('/').pop()!.replace(/\.md$/i, ''),
                    )}
                </p>
              </li>
            ))}
          </ul>
        )}
      </section>
    </article>
  );
}
