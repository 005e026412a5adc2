// Brain: the whole notes folder on shelves, a search over it, and the reader.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { Button, Input, PageHeader, SegmentedControl, cn } from '../ui';
import { searchNotes, vaultRoot } from '../notes';
import { ImportNotes } from '../notes/import/ImportNotes';
import {
  createNote,
  kindCounts,
  loadLibrary,
  namedShelves,
  onShelf,
  orderNotes,
  ownShelf,
  parseShelf,
  readSortLog,
  shelfKeyText,
  shelfTitle,
  sortProposals,
  undoLastSort,
  unitShelves,
  type Library,
  type LoggedSort,
  type Order,
  type ShelfKey,
} from '../notes/library';
import {
  looseNoteMarkdown,
  looseNotePaths,
  looseNotesStore,
  newLooseNote,
} from '../assistant/quicknotes/looseNotes';
import { useIncognito } from '../assistant/chats/incognito';
import { captureToInbox } from '../notes';
import { useSlot } from '../shell/registry';
import { paths } from '../shell/paths';
import type { FrameStudyData } from '../shell/contracts/studyData';
import type { TimetableEvent } from '../study/timetable/ics';
import { messageOf } from '../lib/errorText';
import { ConfirmInline, Reader } from './Reader';
import { SortPanel } from './SortPanel';
import { captureLineToNote, unitOnNow } from './capture';
import { GraphTab } from './graph/GraphTab';
import { ChatsTab } from './chats/ChatsTab';
import { MemoryTab } from './chats/MemoryTab';

const brainTabs = [
  { value: 'library', label: 'Library' },
  { value: 'graph', label: 'Graph' },
  { value: 'memory', label: 'Memory' },
  { value: 'chats', label: 'Chats' },
] as const;
type BrainTab = (typeof brainTabs)[number]['value'];
const brainTab = (value: string | null): BrainTab =>
  brainTabs.find((t) => t.value === value)?.value ?? 'library';

const noStudyData = (): Pick<FrameStudyData, 'units' | 'timetable'> => ({ units: [], timetable: null });
const noBusyRecording = () => null;
const notesWord = (n: number) => `${n} ${n === 1 ? 'note' : 'notes'}`;

function useLibrary() {
  const readRecording = useSlot('readRecordingNote');
  const [library, setLibrary] = useState<Library | null>(null);
  const [folder, setFolder] = useState<string | null | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    let live = true;
    setError(null);
    setLoading(true);
    vaultRoot()
      .then(async (root) => {
        if (!live) return;
        setFolder(root);
        if (root === null) return;
        const lib = await loadLibrary({ readRecording }, attempt > 0);
        if (live) setLibrary(lib);
      })
      .catch((e) => live && setError(messageOf(e, () => 'The notes did not load')))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [attempt, readRecording]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  return { library, folder, error, loading, reload };
}

export function BrainPage() {
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const useData = useSlot('useStudyData') ?? noStudyData;
  const data = useData();
  const incognito = useIncognito();
  const { library, folder, error, loading, reload } = useLibrary();
  const [importing, setImporting] = useState(false);
  const [toast, setToastText] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [hits, setHits] = useState<Map<string, string | undefined> | null>(null);
  const [order, setOrder] = useState<Order | null>(null);
  const [kind, setKind] = useState<string>('');
  const [newNote, setNewNote] = useState<string | null>(null);
  const [newError, setNewError] = useState<string | null>(null);
  const [sorting, setSorting] = useState(false);
  const [sortLog, setSortLog] = useState<LoggedSort[]>([]);
  const [undoAsk, setUndoAsk] = useState(false);
  const listRef = useRef<HTMLUListElement>(null);

  const toastTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const toastSay = useCallback((text: string) => {
    setToastText(text);
    if (toastTimer.current) clearTimeout(toastTimer.current);
    toastTimer.current = setTimeout(() => setToastText(null), 6000);
  }, []);

  useEffect(() => {
    void readSortLog().then(setSortLog, () => setSortLog([]));
  }, [library]);

  const notes = useMemo(() => library?.notes ?? [], [library]);
  const openPath = params.get('note');
  const full = params.get('full') === '1';
  const opened = notes.find((n) => n.path === openPath) ?? null;
  const shelf: ShelfKey = parseShelf(params.get('shelf')) ?? (opened ? ownShelf(opened) : { name: 'all' });
  const units = data.units.map((u) => u.code);
  const unitName = (code?: string) => data.units.find((u) => u.code.toUpperCase() === code)?.name;

  const setParam = (changes: Record<string, string | null>) => {
    const next = new URLSearchParams(params);
    for (const [k, v] of Object.entries(changes)) {
      if (v === null) next.delete(k);
      else next.set(k, v);
    }
    setParams(next);
  };

  useEffect(() => {
    const q = query.trim();
    if (q.length < 2) {
      setHits(null);
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      void searchNotes(q, 600).then(
        (found) => live && setHits(new Map(found.map((h) => [h.path, h.snippet]))),
        () => live && setHits(new Map()),
      );
    }, 200);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [query, library]);

  const onThisShelf = notes.filter((n) => onShelf(n, shelf));
  const kinds = kindCounts(onThisShelf);
  let listed = onThisShelf.filter((n) => !kind || n.kind === kind);
  if (hits) {
    const rank = [...hits.keys()];
    listed = listed
      .filter((n) => hits.has(n.path))
      .sort((a, b) => rank.indexOf(a.path) - rank.indexOf(b.path));
  }
  const effectiveOrder: Order = order ?? (hits ? 'best' : 'newest');
  listed = orderNotes(listed, effectiveOrder);
  // While the notes reload after a change, the note in the address stays the one to open.
  const open =
    opened ?? (loading && openPath ? null : (listed.find((n) => n.shelf !== 'vessa') ?? listed[0] ?? null));

  const quickPaths = looseNotePaths(looseNotesStore.get());
  const summarising = (useSlot('useRecordingNoteBusy') ?? noBusyRecording)();
  const ctx = { incognito, quickNotePaths: quickPaths, summarising };

  const select = (path: string) => setParam({ note: path });
  const shelfUnit = shelf.name === 'unit' ? (shelf.unit ?? null) : null;

  const onListKey = (e: KeyboardEvent) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    const at = listed.findIndex((n) => n.path === open?.path);
    const next = listed[Math.max(0, Math.min(listed.length - 1, at + (e.key === 'ArrowDown' ? 1 : -1)))];
    if (next) {
      select(next.path);
      requestAnimationFrame(() =>
        listRef.current?.querySelector<HTMLElement>(`[data-path="${CSS.escape(next.path)}"]`)?.focus(),
      );
    }
  };

  useEffect(() => {
    if (!full) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      const el = e.target as HTMLElement | null;
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT')) return;
      if (document.querySelector('[role="dialog"],[role="menu"]')) return;
      setParam({ full: null });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const header = (
    <PageHeader
      title="Brain"
      meta={[library?.name, library ? notesWord(library.notes.length) : null].filter(Boolean).join(' · ')}
      actions={
        folder === null ? (
          <Button variant="outline" onClick={() => navigate(paths.settings('connections'))}>
            Open settings
          </Button>
        ) : (
          <Button variant="outline" disabled={incognito} onClick={() => setImporting(true)}>
            Import notes
          </Button>
        )
      }
    />
  );

  const tab = brainTab(params.get('tab'));
  const tabBar = full ? null : (
    <SegmentedControl
      label="Brain view"
      value={tab}
      options={brainTabs}
      onChange={(v) => setParam({ tab: v === 'library' ? null : v })}
      className="self-start"
    />
  );
  if (tab !== 'library') {
    const openInLibrary = (path: string) => setParam({ tab: null, note: path, shelf: null });
    return (
      <div className="flex flex-col gap-4 p-6">
        {header}
        {tabBar}
        {folder === undefined ? null : tab === 'graph' ? (
          <GraphTab hasVault={folder !== null} units={units} openPath={openPath} onOpen={openInLibrary} />
        ) : tab === 'chats' ? (
          <ChatsTab hasVault={folder !== null} />
        ) : (
          <MemoryTab hasVault={folder !== null} />
        )}
      </div>
    );
  }

  if (folder === null) {
    return (
      <div className="flex flex-col gap-4 p-6">
        {header}
        {tabBar}
        <h2 className="font-semibold">No notes folder yet</h2>
        <p>Choose your notes folder in Settings to browse your notes here.</p>
      </div>
    );
  }

  const createNew = async () => {
    try {
      const path = await createNote(newNote ?? '', shelfUnit, (title, unit) =>
        looseNoteMarkdown({ ...newLooseNote(unit), title }),
      );
      toastSay(`Created ${(newNote ?? '').trim().replace(/\.md$/i, '')}`);
      setNewNote(null);
      reload();
      setParam({ note: path });
    } catch (e) {
      setNewError(messageOf(e, () => "That didn't work. Try again."));
    }
  };

  const lastSort = sortLog[sortLog.length - 1];
  const toSortCount = notes.filter((n) => n.shelf === 'sort').length;
  const showSort = (shelf.name === 'sort' || shelf.name === 'all') && toSortCount > 0;

  return (
    <div className={cn('flex flex-col gap-4 p-6', full && 'fixed inset-0 z-40 overflow-auto bg-ground')}>
      {header}
      {tabBar}
      {toast ? (
        <p role="status" className="rounded-md bg-surface-2 px-3 py-2 text-sm">
          {toast}
        </p>
      ) : null}
      {importing ? (
        <ImportNotes unit={shelfUnit} onClose={() => setImporting(false)} onDone={() => reload()} />
      ) : null}
      <QuickCapture
        shelfUnit={shelfUnit}
        events={data.timetable?.events ?? null}
        incognito={incognito}
        hasFolder={folder !== null}
        toast={toastSay}
        onSaved={reload}
      />
      {error ? (
        <div role="alert">
          <p>The notes did not load</p>
          <p className="text-sm text-ink-2">{error}</p>
          <Button variant="outline" size="sm" onClick={reload}>
            Retry
          </Button>
        </div>
      ) : null}
      <div className="flex gap-4">
        {full ? null : (
          <nav aria-label="Shelves" className="w-56 shrink-0">
            <ul className="flex flex-col text-sm">
              {namedShelves.map((s) => {
                const count = notes.filter((n) => onShelf(n, { name: s.key })).length;
                if (count === 0 && s.key !== 'all') return null;
                return (
                  <ShelfButton
                    key={s.key}
                    label={s.title}
                    count={count}
                    current={shelf.name === s.key}
                    onClick={() => setParam({ shelf: s.key, note: null })}
                  />
                );
              })}
              {unitShelves(notes, units).map((u) => (
                <li key={u.unit}>
                  <ShelfButton
                    label={u.unit}
                    count={u.count}
                    current={
                      shelf.name === 'unit' &&
                      shelf.unit === u.unit &&
                      shelf.week === undefined &&
                      !shelf.part
                    }
                    onClick={() =>
                      setParam({ shelf: shelfKeyText({ name: 'unit', unit: u.unit }), note: null })
                    }
                  />
                  <ul className="ms-3">
                    {u.weeks.map((w) => (
                      <ShelfButton
                        key={w.week}
                        label={`Week ${String(w.week).padStart(2, '0')}`}
                        count={w.count}
                        current={shelf.unit === u.unit && shelf.week === w.week}
                        onClick={() =>
                          setParam({
                            shelf: shelfKeyText({ name: 'unit', unit: u.unit, week: w.week }),
                            note: null,
                          })
                        }
                      />
                    ))}
                    {u.parts.map((p) => (
                      <ShelfButton
                        key={p.part}
                        label={
                          {
                            notes: 'Notes',
                            meetings: 'Meetings',
                            revision: 'Revision',
                            imported: 'Imported',
                          }[p.part]
                        }
                        count={p.count}
                        current={shelf.unit === u.unit && shelf.part === p.part}
                        onClick={() =>
                          setParam({
                            shelf: shelfKeyText({ name: 'unit', unit: u.unit, part: p.part }),
                            note: null,
                          })
                        }
                      />
                    ))}
                  </ul>
                </li>
              ))}
            </ul>
          </nav>
        )}
        {full ? null : (
          <section aria-label="Notes" className="flex w-80 shrink-0 flex-col gap-2">
            <Input
              aria-label="Search notes"
              placeholder="Search notes"
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
            <div className="flex flex-wrap gap-2 text-sm">
              <select
                aria-label="Order"
                value={effectiveOrder}
                onChange={(e) => setOrder(e.target.value as Order)}
                className="rounded border border-line bg-surface px-1"
              >
                {hits ? <option value="best">Best match</option> : null}
                <option value="newest">Newest</option>
                <option value="oldest">Oldest</option>
                <option value="az">A to Z</option>
              </select>
              {kinds.length > 1 ? (
                <select
                  aria-label="Kind"
                  value={kind}
                  onChange={(e) => setKind(e.target.value)}
                  className="rounded border border-line bg-surface px-1"
                >
                  <option value="">All kinds</option>
                  {kinds.map((k) => (
                    <option key={k.kind} value={k.kind}>
                      {k.kind} {k.count}
                    </option>
                  ))}
                </select>
              ) : null}
              <Button
                variant="ghost"
                size="sm"
                onClick={() => {
                  setNewNote('');
                  setNewError(null);
                }}
              >
                New note
              </Button>
              {showSort ? (
                <Button variant="ghost" size="sm" onClick={() => setSorting(true)}>
                  Sort my notes
                </Button>
              ) : null}
              {lastSort ? (
                <Button variant="ghost" size="sm" onClick={() => setUndoAsk(true)}>
                  Undo last sort
                </Button>
              ) : null}
            </div>
            {newNote !== null ? (
              <form
                className="flex flex-col gap-2 rounded-md border border-line p-2"
                onSubmit={(e) => {
                  e.preventDefault();
                  void createNew();
                }}
              >
                <label htmlFor="brain-new-note" className="text-sm">
                  Note name
                </label>
                <Input
                  id="brain-new-note"
                  autoFocus
                  placeholder="Reading list for week 9"
                  value={newNote}
                  onChange={(e) => setNewNote(e.target.value)}
                />
                {shelfUnit ? <p className="text-sm text-ink-3">Made in {shelfUnit}'s notes.</p> : null}
                {newError ? (
                  <p role="alert" className="text-sm text-danger">
                    {newError}
                  </p>
                ) : null}
                <div className="flex gap-2">
                  <Button type="submit" size="sm">
                    Create note
                  </Button>
                  <Button type="button" variant="ghost" size="sm" onClick={() => setNewNote(null)}>
                    Cancel
                  </Button>
                </div>
              </form>
            ) : null}
            {undoAsk && lastSort ? (
              <ConfirmInline
                question={`Put back ${notesWord(lastSort.moves.filter((m) => /\.md$/i.test(m.to)).length)} from the sort at ${new Date(lastSort.at).toLocaleTimeString('en-AU', { hour: 'numeric', minute: '2-digit' })}?`}
                detail="Each note goes back to the folder it came from. A note you have moved or deleted since stays as it is."
                confirm="Put back"
                keep="Leave them"
                onCancel={() => setUndoAsk(false)}
                onConfirm={() =>
                  void undoLastSort().then(
                    (r) => {
                      setUndoAsk(false);
                      let text = r.back === 1 ? 'Put 1 note back' : `Put ${r.back} notes back`;
                      if (r.movedSince) text += `, ${r.movedSince} had moved since`;
                      if (r.failed) text += `, ${r.failed} would not come back. Undo last sort tries again`;
                      toastSay(text);
                      reload();
                    },
                    (e) => toastSay(messageOf(e, () => "That didn't work. Try again.")),
                  )
                }
              />
            ) : null}
            {sorting && library ? (
              <SortPanel
                proposals={sortProposals(notes, {
                  units: data.units.map((u) => ({ code: u.code, name: u.name })),
                  texts: library.texts,
                  taken: new Set(library.texts.keys()),
                  quickNotePaths: quickPaths,
                  summarising,
                })}
                taken={new Set(library.texts.keys())}
                toast={toastSay}
                onCancel={() => setSorting(false)}
                onDone={() => {
                  setSorting(false);
                  reload();
                }}
              />
            ) : null}
            <p className="text-sm text-ink-3">
              {library
                ? `${notesWord(listed.length)}${shelfTitle(shelf, unitName(shelf.unit)).description ? ` · ${shelfTitle(shelf, unitName(shelf.unit)).description}` : ''}`
                : 'Reading your notes'}
            </p>
            {library && listed.length === 0 ? (
              <EmptyShelf searching={hits !== null} shelf={shelf} none={notes.length === 0} />
            ) : null}
            <ul
              ref={listRef}
              aria-label={shelfTitle(shelf, unitName(shelf.unit)).title}
              onKeyDown={onListKey}
              className="flex flex-col"
            >
              {listed.map((n) => (
                <li key={n.path}>
                  <button
                    type="button"
                    data-path={n.path}
                    aria-current={open?.path === n.path ? 'true' : undefined}
                    onClick={() => select(n.path)}
                    className={cn(
                      'w-full rounded px-2 py-1.5 text-left',
                      open?.path === n.path && 'bg-surface-2',
                    )}
                  >
                    <span className="block truncate font-medium">{n.title}</span>
                    <span className="block text-xs text-ink-3">{n.word}</span>
                    <span className="block truncate text-xs text-ink-2">
                      {hits?.get(n.path) ?? n.snippet}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        )}
        {open ? (
          <Reader
            key={open.path}
            note={open}
            ctx={ctx}
            full={full}
            onFull={(f) => setParam({ full: f ? '1' : null })}
            toast={toastSay}
            onOpen={(path) => setParam({ note: path, shelf: null })}
            onChanged={(path) => {
              reload();
              setParam({ note: path });
            }}
            onDeleted={() => {
              const at = listed.findIndex((n) => n.path === open.path);
              const next = listed[at + 1] ?? listed[at - 1] ?? null;
              reload();
              setParam({ note: next?.path ?? null });
            }}
          />
        ) : library ? (
          <div>
            <h2 className="font-semibold">Nothing open</h2>
            <p className="text-ink-2">Pick a note on the shelf and it opens here.</p>
          </div>
        ) : null}
      </div>
    </div>
  );
}

function ShelfButton({
  label,
  count,
  current,
  onClick,
}: {
  label: string;
  count: number;
  current: boolean;
  onClick: () => void;
}) {
  return (
    <li>
      <button
        type="button"
        aria-current={current ? 'true' : undefined}
        onClick={onClick}
        className={cn(
          'flex w-full items-center gap-2 rounded px-2 py-1 text-left',
          current && 'bg-surface-2 font-medium',
        )}
      >
        <span className="truncate">{label}</span>
        <span className="num ms-auto text-ink-3">{count}</span>
      </button>
    </li>
  );
}

function EmptyShelf({ searching, shelf, none }: { searching: boolean; shelf: ShelfKey; none: boolean }) {
  if (searching) {
    return (
      <div>
        <h3 className="font-medium">No matches</h3>
        <p className="text-sm text-ink-2">Nothing on this shelf matches that search.</p>
      </div>
    );
  }
  if (shelf.name === 'sort') {
    return (
      <div>
        <h3 className="font-medium">Nothing to sort</h3>
        <p className="text-sm text-ink-2">
          Every note has a unit or a folder of its own. New notes with no unit show up here.
        </p>
      </div>
    );
  }
  return (
    <div>
      <h3 className="font-medium">Nothing on this shelf yet</h3>
      <p className="text-sm text-ink-2">
        {none
          ? 'This folder has no markdown notes in it. Add one, press Import notes to bring in the ones you already have, or choose a different folder in Settings.'
          : 'Notes filed here show up on this shelf.'}
      </p>
    </div>
  );
}

function QuickCapture({
  shelfUnit,
  events,
  incognito,
  hasFolder,
  toast,
  onSaved,
}: {
  shelfUnit: string | null;
  events: readonly TimetableEvent[] | null;
  incognito: boolean;
  hasFolder: boolean;
  toast: (text: string) => void;
  onSaved: () => void;
}) {
  const [text, setText] = useState('');
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 60_000);
    return () => clearInterval(timer);
  }, []);
  const classUnit = shelfUnit ? null : unitOnNow(events, now);
  const unit = shelfUnit ?? classUnit;
  const line = incognito
    ? 'Incognito is on, so capture is paused'
    : !hasFolder
      ? 'Choose your notes folder in Settings to capture a note'
      : unit
        ? `Filed in ${unit} notes, from ${shelfUnit ? 'the shelf you have open' : 'the class on now'}`
        : 'Filed in Lumora Inbox in your notes';
  const capture = async () => {
    const value = text.trim();
    if (!value) return;
    if (incognito) return toast('Incognito is on, so nothing is written to your notes');
    try {
      if (unit) {
        const failure = await captureLineToNote(value, unit);
        if (failure) return toast(failure);
        toast(`Saved to ${unit} notes`);
      } else {
        await captureToInbox(value);
        toast('Saved to Lumora Inbox in your notes');
      }
      setText('');
      onSaved();
    } catch (e) {
      toast(messageOf(e, () => 'That line was kept here but not written to your notes folder'));
    }
  };
  return (
    <form
      className="flex flex-col gap-1"
      onSubmit={(e) => {
        e.preventDefault();
        void capture();
      }}
    >
      <div className="flex gap-2">
        <Input
          aria-label="Quick capture"
          placeholder="A thought, a question, a thing to look up"
          value={text}
          disabled={incognito}
          onChange={(e) => setText(e.target.value)}
        />
        <Button type="submit" variant="outline" disabled={incognito || !hasFolder}>
          Capture
        </Button>
      </div>
      <p className="text-xs text-ink-3">{line}</p>
    </form>
  );
}
