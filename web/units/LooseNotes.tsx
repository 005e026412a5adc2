// Notes of a unit that belong to no week: a one-line composer that files a note at Enter, the
// list with search and delete, and an editor for a whole note. The notes are the assistant's quick
// notes, written into the unit's Notes folder in the desktop app.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { isDesktopApp } from '../bridge';
import { copyText } from '../lib/clipboard';
import { desktop, macosOnlyWords } from '../platform/words';
import {
  isBlankNote,
  looseNotesOf,
  matchesNote,
  newLooseNote,
  splitTitle,
  wordCountText,
  type LooseNote,
  type LooseNotesStore,
} from '../assistant/quicknotes/looseNotes';
import { shortDate } from '../study/terms/dates';
import { Button, EmptyState, Input, Tag, Textarea, cn } from '../ui';

export interface LooseNotesApi {
  store: LooseNotesStore;
  save: (note: LooseNote) => Promise<LooseNote>;
  remove: (note: LooseNote) => Promise<void>;
}

/** Shown when more notes than this are listed. */
export const searchFrom = 7;

const titleOrUntitled = (note: Pick<LooseNote, 'title'>) => note.title.trim() || 'Untitled note';
const filedText = (note: LooseNote) =>
  note.path ? `Filed in ${note.path}` : `${titleOrUntitled(note)}: saved`;

export function QuickNoteComposer({
  unit,
  onSave,
}: {
  unit: string | null;
  onSave: (text: string) => Promise<void>;
}) {
  const [text, setText] = useState('');
  const [filing, setFiling] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const el = field.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(200, el.scrollHeight)}px`;
  }, [text]);
  const canFile = !filing && splitTitle(text).title !== '';
  const file = async () => {
    if (!canFile) return;
    setFiling(true);
    try {
      await onSave(text);
      setText('');
    } finally {
      setFiling(false);
      field.current?.focus();
    }
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void file();
    }
  };
  return (
    <div className="flex flex-col gap-1">
      <div className="flex items-start gap-2">
        <Textarea
          ref={field}
          aria-label="Quick note"
          rows={1}
          value={text}
          placeholder={
            unit
              ? `Something from ${unit}. Enter files it.`
              : 'Type a note. Enter files it, shift Enter starts a line.'
          }
          className="max-h-[200px] flex-1 resize-none"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKey}
        />
        <Button variant="outline" disabled={!canFile} onClick={() => void file()}>
          {filing ? 'Filing' : 'Save note'}
        </Button>
      </div>
      <p className="text-sm text-ink-3">
        {unit
          ? `Filed under ${unit}. The first line is the title.`
          : 'The first line is the title. Pick a unit above to file it under one.'}
      </p>
    </div>
  );
}

export function PathCopyRow({ path }: { path: string }) {
  const [copied, setCopied] = useState(false);
  return (
    <div className="flex flex-col gap-1 text-sm">
      <div className="flex flex-wrap items-center gap-2">
        <code className="type-mono break-all">{path}</code>
        <Button size="sm" variant="ghost" onClick={() => void copyText(path).then((ok) => setCopied(ok))}>
          {copied ? 'Path copied' : 'Copy path'}
        </Button>
      </div>
      {desktop === 'macos' ? <p className="text-ink-3">{macosOnlyWords.pathInPreview}</p> : null}
    </div>
  );
}

export function LooseNoteEditor({
  note,
  units,
  api,
  onClose,
}: {
  note: LooseNote;
  units: readonly string[];
  api: LooseNotesApi;
  onClose: (message?: string) => void;
}) {
  const [edited, setEdited] = useState(note);
  const [saved, setSaved] = useState<LooseNote | null>(api.store[note.id] ?? null);
  const [saving, setSaving] = useState(false);
  const [status, setStatus] = useState<string | null>(null);
  const blank = isBlankNote(edited);
  const changed =
    !saved || edited.title !== saved.title || edited.text !== saved.text || edited.unit !== saved.unit;

  const save = async (): Promise<LooseNote | null> => {
    if (saving || blank) return null;
    setSaving(true);
    try {
      const answer = await api.save(edited);
      setEdited(answer);
      setSaved(answer);
      setStatus(filedText(answer));
      return answer;
    } finally {
      setSaving(false);
    }
  };
  const close = async () => {
    if (changed && !blank) {
      const answer = await save();
      onClose(answer ? filedText(answer) : undefined);
    } else onClose();
  };
  const onKey = (e: KeyboardEvent) => {
    if ((e.metaKey || e.ctrlKey) && e.key.toLowerCase() === 's') {
      e.preventDefault();
      void save();
    }
  };

  return (
    <div role="group" aria-label="Note" className="flex flex-col gap-3" onKeyDown={onKey}>
      <div className="flex flex-wrap items-center gap-2">
        <h3 className="type-section">Note</h3>
        <span className="ms-auto flex gap-2">
          <Button variant="ghost" onClick={() => onClose()}>
            Cancel
          </Button>
          <Button disabled={saving || blank} onClick={() => void close()}>
            {saving ? 'Filing' : changed ? 'Save and close' : 'Close'}
          </Button>
        </span>
      </div>
      <Input
        aria-label="Note title"
        placeholder="Untitled note"
        value={edited.title}
        onChange={(e) => setEdited({ ...edited, title: e.target.value })}
      />
      <div role="group" aria-label="Unit" className="flex flex-wrap items-center gap-2 text-sm">
        <span className="text-ink-3">Unit</span>
        {[null, ...units].map((u) => (
          <button
            key={u ?? 'none'}
            type="button"
            aria-pressed={edited.unit === u}
            onClick={() => setEdited({ ...edited, unit: u })}
            className={cn(
              'rounded-full px-2 py-0.5',
              edited.unit === u ? 'ring-2 ring-action' : 'ring-1 ring-line',
            )}
          >
            {u ?? 'No unit'}
          </button>
        ))}
      </div>
      <div className="flex flex-col gap-1">
        <Textarea
          aria-label="Note"
          rows={18}
          placeholder="Markdown. Headings, lists and [[wikilinks]] all work."
          value={edited.text}
          onChange={(e) => setEdited({ ...edited, text: e.target.value })}
        />
        {changed ? <span className="text-sm text-ink-3">Unsaved</span> : null}
      </div>
      {blank ? (
        <p className="text-sm text-ink-2">Give it a title or some text and it will be filed.</p>
      ) : null}
      {saved?.path ? (
        <PathCopyRow path={saved.path} />
      ) : saved && isDesktopApp() ? (
        <p className="text-sm text-ink-2">
          Kept in the app. Choose your notes folder in Settings and save again to write it to disk.
        </p>
      ) : null}
      {status ? (
        <p role="status" className="text-sm text-ink-2">
          {status}
        </p>
      ) : null}
    </div>
  );
}

export function LooseNotesSection({
  unit,
  units,
  api,
}: {
  unit: string | null;
  units: readonly string[];
  api: LooseNotesApi;
}) {
  const [query, setQuery] = useState('');
  const [status, setStatus] = useState<string | null>(null);
  const [open, setOpen] = useState<LooseNote | null>(null);
  const notes = looseNotesOf(api.store, unit);
  const shown = notes.filter((n) => matchesNote(n, query));

  const fileQuick = async (text: string) => {
    const parts = splitTitle(text);
    const saved = await api.save({ ...newLooseNote(unit), ...parts });
    setStatus(filedText(saved));
  };

  if (open)
    return (
      <LooseNoteEditor
        note={open}
        units={units}
        api={api}
        onClose={(message) => {
          setOpen(null);
          if (message) setStatus(message);
        }}
      />
    );

  return (
    <div data-slot="loose-notes" className="flex flex-col gap-3">
      <div className="flex items-center gap-2">
        <h3 className="type-section">Notes without a week</h3>
        <Button size="sm" variant="ghost" className="ms-auto" onClick={() => setOpen(newLooseNote(unit))}>
          Blank note
        </Button>
      </div>
      <QuickNoteComposer unit={unit} onSave={fileQuick} />
      {status ? (
        <p role="status" className="text-sm text-ink-2">
          {status}
        </p>
      ) : null}
      {notes.length >= searchFrom ? (
        <Input
          type="search"
          aria-label="Search notes"
          placeholder="Search these notes"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
      ) : null}
      {shown.length === 0 ? (
        notes.length > 0 ? (
          <EmptyState
            size="sm"
            title="Nothing matches"
            body="No note here has those words in its title or body."
          />
        ) : (
          <EmptyState
            size="sm"
            title="No loose notes yet"
            body="Anything that is not a lecture or a tutorial goes here: what the tutor said, a reading, a plan for the group."
          />
        )
      ) : (
        <ul className="flex flex-col divide-y divide-line">
          {shown.map((n) => (
            <li key={n.id} className="flex items-center gap-2 py-1.5">
              <button
                type="button"
                className="flex min-w-0 flex-1 flex-col text-start hover:underline"
                onClick={() => setOpen(n)}
              >
                <span className="flex items-center gap-2">
                  {n.unit ? <Tag>{n.unit}</Tag> : <span className="text-sm text-ink-3">No unit</span>}
                  <span className="truncate">{titleOrUntitled(n)}</span>
                </span>
                <span className="text-sm text-ink-3">
                  {`${wordCountText(n.text)} · ${shortDate(new Date(n.updatedAt))}`}
                  {isDesktopApp() && !n.path ? ' · not filed yet' : ''}
                </span>
              </button>
              <Button
                size="sm"
                variant="ghost"
                aria-label={`Delete ${titleOrUntitled(n)}`}
                onClick={() => void api.remove(n).finally(() => setStatus(`${titleOrUntitled(n)}: deleted`))}
              >
                Delete
              </Button>
            </li>
          ))}
        </ul>
      )}
      {!isDesktopApp() ? (
        <p className="text-sm text-ink-3">
          In the desktop app these are written into your notes folder as ordinary markdown files. Here they
          are kept in this browser.
        </p>
      ) : null}
    </div>
  );
}
