// The session workspace's hooks: the page of the document on screen, the keys that turn pages and
// stamp them into a field, the notes column's share, and the transcripts of the week's recordings.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useStore } from '../lib/store';
import { notesIndex } from '../notes';
import { holdsModKey } from '../platform/keys';
import { recorderStore, type Recorder } from './recorder';
import { parseRecordingNote } from './recordingNote';
import { autoStampEnter, insertStamp, type StampUnit } from './stamps';
import { readSplit, saveSplit } from './workspaceRules';

export interface DocumentPage {
  page: number;
  /** The page count once the viewer has told it. */
  pages: number | null;
  multi: boolean;
  setPage(n: number): void;
  setPages(n: number | null): void;
}

/** The page on screen, tied to the document: a new path starts at page 1 with the count unknown. */
export function useDocumentPage(path: string | null): DocumentPage {
  const [st, set] = useState({ path, page: 1, pages: null as number | null });
  const current = st.path === path ? st : { path, page: 1, pages: null };
  if (current !== st) set(current);
  const setPage = useCallback(
    (n: number) => set((s) => ({ ...s, page: Math.max(1, Math.min(s.pages ?? 1, Math.round(n) || 1)) })),
    [],
  );
  const setPages = useCallback(
    (n: number | null) =>
      set((s) => ({ ...s, pages: n, page: n ? Math.max(1, Math.min(n, s.page)) : s.page })),
    [],
  );
  return {
    page: current.page,
    pages: current.pages,
    multi: current.pages !== null && current.pages >= 2,
    setPage,
    setPages,
  };
}

const composing = (e: KeyboardEvent) => e.nativeEvent.isComposing || e.keyCode === 229;

/**
 * Page keys and stamping in a text field, for a multi-page document only: Ctrl+] and Ctrl+[ (Cmd
 * on macOS) or PageDown and PageUp turn the page, Ctrl+Enter stamps it, and with auto-stamp a
 * plain Enter at a line's end stamps a page that has moved.
 */
export function useStampKeys(o: {
  unit: StampUnit;
  doc: DocumentPage;
  autoStamp: boolean;
  setValue(value: string): void;
}) {
  const latest = useRef(o);
  latest.current = o;
  return useCallback((e: KeyboardEvent<HTMLTextAreaElement>) => {
    const { unit, doc, autoStamp, setValue } = latest.current;
    if (!doc.multi || composing(e)) return;
    const mod = holdsModKey(e) && !e.altKey && !e.shiftKey;
    const plain = !e.metaKey && !e.ctrlKey && !e.altKey && !e.shiftKey;
    const field = e.currentTarget;
    const put = (edit: { value: string; caret: number }) => {
      e.preventDefault();
      setValue(edit.value);
      requestAnimationFrame(() => field.setSelectionRange(edit.caret, edit.caret));
    };
    if ((mod && (e.key === ']' || e.code === 'BracketRight')) || (plain && e.key === 'PageDown')) {
      e.preventDefault();
      doc.setPage(doc.page + 1);
    } else if ((mod && (e.key === '[' || e.code === 'BracketLeft')) || (plain && e.key === 'PageUp')) {
      e.preventDefault();
      doc.setPage(doc.page - 1);
    } else if (mod && e.key === 'Enter') {
      put(insertStamp(field.value, field.selectionStart, field.selectionEnd, unit, doc.page));
    } else if (autoStamp && plain && e.key === 'Enter' && field.selectionStart === field.selectionEnd) {
      const edit = autoStampEnter(field.value, field.selectionStart, unit, doc.page);
      if (edit) put(edit);
    }
  }, []);
}

/** The notes column's share of the workspace; `set` keeps it, `store` also writes it down. */
export function useNotesSplit(): { share: number; set(share: number, store?: boolean): void } {
  const [share, setShare] = useState(() => readSplit());
  const set = useCallback((next: number, store = false) => {
    setShare(store ? saveSplit(next) : Math.min(0.62, Math.max(0.24, next)));
  }, []);
  return { share, set };
}

/** The transcripts of the recording notes filed in the session folder, one after another. */
export async function recordedTranscript(folder: string): Promise<string> {
  const index = await notesIndex();
  const found: { started: string; lines: string[] }[] = [];
  for (const note of index.notes.values()) {
    const rest = note.path.startsWith(`${folder}/`) ? note.path.slice(folder.length + 1) : null;
    if (rest === null || rest.includes('/')) continue;
    const parsed = parseRecordingNote(note.text);
    if (!parsed || parsed.lines.length === 0) continue;
    found.push({ started: parsed.started, lines: parsed.lines.map((l) => l.text) });
  }
  found.sort((a, b) => (a.started < b.started ? -1 : a.started > b.started ? 1 : 0));
  return found.map((f) => f.lines.join('\n')).join('\n');
}

/**
 * The recorded text of the session folder, read on opening, whenever the recorder comes back to
 * idle and whenever the window regains focus; a failure reads as nothing recorded.
 */
export function useRecordedTranscript(
  folder: string,
  read: (folder: string) => Promise<string> = recordedTranscript,
  recorder: Recorder = recorderStore,
): { text: string; refresh(): Promise<string> } {
  const [text, setText] = useState('');
  const status = useStore(recorder.store).status;
  const live = useRef({ folder, read });
  live.current = { folder, read };
  const refresh = useCallback(async () => {
    const asked = live.current.folder;
    const got = await live.current.read(asked).catch(() => '');
    if (live.current.folder === asked) setText(got);
    return got;
  }, []);
  useEffect(() => void refresh(), [folder, refresh]);
  const was = useRef(status);
  useEffect(() => {
    if (status === 'idle' && was.current !== 'idle') void refresh();
    was.current = status;
  }, [status, refresh]);
  useEffect(() => {
    const onFocus = () => void refresh();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [refresh]);
  return { text, refresh };
}
