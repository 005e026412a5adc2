// One workspace loaded and saved for its page: the draft, the unsaved page state, the file rows with
// their reading state, snapshots, marking runs and the released mark.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { WorkspaceContext, useWorkspace as useContextValue } from '../assistant/workspace/context';
import {
  emptyWorkspaceUi,
  storedStateFromUi,
  uiStateFromStored,
  type WorkspaceUi,
} from '../assistant/workspace/ui';
import { mimeOfName } from '../assistant/workspace/files';
import { messageOf } from '../lib/errorText';
import { extractText } from '../notes/extract';
import type { Rubric } from '../notes/rubric/model';
import {
  absoluteVaultPath,
  addFileToWorkspace,
  readWorkspace,
  snapshotDraft,
  watchWorkspace,
  writeDraft,
  writeWorkspaceRubric,
  writeWorkspaceState,
  type SavedRun,
  type Snapshot,
  type WorkspaceContents,
  type WorkspaceFile,
} from '../notes/workspaces';
import { addedText, pastedTextName, savedText } from './saving';

export interface FileRow {
  path: string;
  rel: string;
  name: string;
  kind: string;
  size: number;
  mtime: number | null;
  label: string;
  include: boolean;
  chars: number;
  text: string;
  pages: number | null;
  truncated: boolean;
  extraction: 'idle' | 'pending' | 'done' | 'failed';
  note: string | null;
}

export interface WorkspaceValue {
  id: string;
  loading: boolean;
  error: string | null;
  doc: WorkspaceContents | null;
  /** The summary the assistant's routines read. */
  workspace: WorkspaceContents | null;
  rubric: Rubric | null;
  files: FileRow[];
  draft: string;
  savedDraft: string;
  snapshots: { snapshot: Snapshot; text: string | null }[];
  runs: SavedRun[];
  overlay: WorkspaceUi;
  dirty: boolean;
  saving: boolean;
  setDraft: (text: string) => void;
  patchOverlay: (change: Partial<WorkspaceUi> | ((ui: WorkspaceUi) => Partial<WorkspaceUi>)) => void;
  addDroppedFiles: (files: readonly File[]) => Promise<void>;
  addPastedText: (text: string) => Promise<void>;
  setFileInclude: (path: string, on: boolean) => void;
  setFileLabel: (path: string, label: string) => void;
  removeFile: (path: string) => void;
  save: () => Promise<void>;
  takeSnapshot: () => Promise<void>;
  reload: () => void;
  refreshFiles: () => Promise<void>;
  setRuns: (runs: SavedRun[]) => void;
  toast: (text: string) => void;
}

export const useWorkspace = () => useContextValue<WorkspaceValue>();

const relOf = (path: string, dir: string) => (path.startsWith(`${dir}/`) ? path.slice(dir.length + 1) : path);

function rowOf(f: WorkspaceFile, dir: string, ui: WorkspaceUi, old?: FileRow): FileRow {
  const rel = relOf(f.path, dir);
  const flags = ui.fileState[rel];
  return {
    path: f.path,
    rel,
    name: f.name,
    kind: f.kind,
    size: f.size,
    mtime: f.mtime,
    label: flags?.label ?? '',
    include: flags?.include ?? false,
    chars: old?.chars ?? 0,
    text: old?.text ?? '',
    pages: old?.pages ?? null,
    truncated: old?.truncated ?? false,
    extraction: old && old.mtime === f.mtime ? old.extraction : 'idle',
    note: old?.note ?? null,
  };
}

/** Saved runs, the newest first: by date, then by the run's number within it. */
export const newestFirst = (runs: readonly SavedRun[]) =>
  [...runs].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.run - a.run));

const sameUi = (a: WorkspaceUi, b: WorkspaceUi) =>
  JSON.stringify(storedStateFromUi(a)) === JSON.stringify(storedStateFromUi(b)) && a.rubric === b.rubric;

export function WorkspaceProvider({
  id,
  toast: given,
  children,
}: {
  id: string;
  toast: (text: string) => void;
  children: ReactNode;
}) {
  // The study data's toast changes with every sync; loading must not start again because of it.
  const toastRef = useRef(given);
  toastRef.current = given;
  const toast = useCallback((text: string) => toastRef.current(text), []);
  const [doc, setDoc] = useState<WorkspaceContents | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [draft, setDraft] = useState('');
  const [savedDraft, setSavedDraft] = useState('');
  const [overlay, setOverlay] = useState<WorkspaceUi>(emptyWorkspaceUi);
  const [savedOverlay, setSavedOverlay] = useState<WorkspaceUi>(emptyWorkspaceUi);
  const [files, setFiles] = useState<FileRow[]>([]);
  const [snapshots, setSnapshots] = useState<WorkspaceValue['snapshots']>([]);
  const [runs, setRuns] = useState<SavedRun[]>([]);
  const [saving, setSaving] = useState(false);
  const [bump, setBump] = useState(0);
  const alive = useRef(true);
  const overlayRef = useRef(overlay);
  overlayRef.current = overlay;
  // Texts of the snapshots taken in this session, so they can be diffed.
  const known = useRef(new Map<string, string>());

  const extract = useCallback(
    async (row: FileRow) => {
      setFiles((rows) => rows.map((r) => (r.path === row.path ? { ...r, extraction: 'pending' } : r)));
      try {
        const got = await extractText(await absoluteVaultPath(row.path), mimeOfName(row.name));
        if (!alive.current) return;
        setFiles((rows) =>
          rows.map((r) =>
            r.path === row.path
              ? {
                  ...r,
                  extraction: 'done',
                  chars: got.chars,
                  text: got.text,
                  kind: got.kind,
                  pages: got.pages ?? null,
                  truncated: got.truncated,
                  note: got.note ?? null,
                }
              : r,
          ),
        );
      } catch (e) {
        if (!alive.current) return;
        setFiles((rows) => rows.map((r) => (r.path === row.path ? { ...r, extraction: 'failed' } : r)));
        toast(`Could not read ${row.name}: ${messageOf(e)}`);
      }
    },
    [toast],
  );

  useEffect(() => {
    alive.current = true;
    let stop = false;
    setLoading(true);
    readWorkspace(id).then(
      (contents) => {
        if (stop) return;
        const ui = uiStateFromStored(contents.state);
        const rows = contents.files.map((f) => rowOf(f, contents.dir, ui));
        setDoc(contents);
        setDraft(contents.draft);
        setSavedDraft(contents.draft);
        setOverlay(ui);
        setSavedOverlay(ui);
        setFiles(rows);
        setSnapshots(contents.snapshots.map((snapshot) => ({ snapshot, text: null })));
        setRuns(newestFirst(contents.markingRuns));
        setError(null);
        setLoading(false);
        for (const row of rows) if (row.include) void extract(row);
      },
      (e) => {
        if (stop) return;
        setError(messageOf(e));
        setLoading(false);
      },
    );
    return () => {
      stop = true;
      alive.current = false;
    };
  }, [id, bump, extract]);

  const refreshFiles = useCallback(async () => {
    try {
      const contents = await readWorkspace(id);
      if (!alive.current) return;
      setDoc(contents);
      setRuns(newestFirst(contents.markingRuns));
      setSnapshots(
        contents.snapshots.map((snapshot) => ({ snapshot, text: known.current.get(snapshot.path) ?? null })),
      );
      setFiles((old) =>
        contents.files.map((f) =>
          rowOf(
            f,
            contents.dir,
            overlayRef.current,
            old.find((r) => r.path === f.path),
          ),
        ),
      );
    } catch {
      // The next change or focus tries again.
    }
  }, [id]);

  // The folder's own changes and coming back to the window both refresh the list, 250 ms later.
  useEffect(() => {
    if (!doc) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const later = () => {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => void refreshFiles(), 250);
    };
    let unwatch: (() => void) | null = null;
    let gone = false;
    watchWorkspace(id, later, 250).then(
      (u) => (gone ? u() : (unwatch = u)),
      () => {},
    );
    window.addEventListener('focus', later);
    return () => {
      gone = true;
      unwatch?.();
      window.removeEventListener('focus', later);
      if (timer) clearTimeout(timer);
    };
  }, [id, doc === null, refreshFiles]); // eslint-disable-line react-hooks/exhaustive-deps

  const dirty = draft !== savedDraft || !sameUi(overlay, savedOverlay);

  const patchOverlay = useCallback<WorkspaceValue['patchOverlay']>((change) => {
    setOverlay((ui) => ({ ...ui, ...(typeof change === 'function' ? change(ui) : change) }));
  }, []);

  const setFileInclude = useCallback(
    (path: string, on: boolean) => {
      const row = files.find((r) => r.path === path);
      if (!row) return;
      patchOverlay((ui) => ({
        fileState: { ...ui.fileState, [row.rel]: { ...ui.fileState[row.rel], include: on } },
      }));
      setFiles((rows) => rows.map((r) => (r.path === path ? { ...r, include: on } : r)));
      if (on && (row.extraction === 'idle' || row.extraction === 'failed')) void extract(row);
    },
    [files, patchOverlay, extract],
  );

  const setFileLabel = useCallback(
    (path: string, label: string) => {
      const row = files.find((r) => r.path === path);
      if (!row) return;
      patchOverlay((ui) => ({
        fileState: {
          ...ui.fileState,
          [row.rel]: { include: ui.fileState[row.rel]?.include ?? false, label },
        },
      }));
      setFiles((rows) => rows.map((r) => (r.path === path ? { ...r, label } : r)));
    },
    [files, patchOverlay],
  );

  const removeFile = useCallback(
    (path: string) => {
      const row = files.find((r) => r.path === path);
      if (!row) return;
      patchOverlay((ui) => {
        const { [row.rel]: _gone, ...rest } = ui.fileState;
        return { fileState: rest };
      });
      setFiles((rows) => rows.map((r) => (r.path === path ? { ...r, include: false, label: '' } : r)));
    },
    [files, patchOverlay],
  );

  const save = useCallback(async () => {
    if (!doc || saving) return;
    setSaving(true);
    const written: string[] = [];
    try {
      if (draft !== savedDraft) {
        const done = await writeDraft(id, draft);
        if (done.snapshot) known.current.set(done.snapshot, savedDraft);
        written.push(done.path);
        setSavedDraft(draft);
      }
      let ui = overlay;
      if (overlay.rubric) {
        written.push((await writeWorkspaceRubric(id, overlay.rubric)).path);
        const saved = overlay.rubric;
        setDoc((d) => (d ? { ...d, rubricData: saved } : d));
        ui = { ...overlay, rubric: null };
        setOverlay(ui);
      }
      if (!sameUi(ui, savedOverlay)) {
        written.push((await writeWorkspaceState(id, storedStateFromUi(ui))).path);
      }
      setSavedOverlay(ui);
      toast(savedText(written, doc.dir));
      void refreshFiles();
    } catch (e) {
      toast(`Could not save: ${messageOf(e)}`);
    } finally {
      setSaving(false);
    }
  }, [doc, saving, draft, savedDraft, overlay, savedOverlay, id, toast, refreshFiles]);

  const takeSnapshot = useCallback(async () => {
    try {
      if (draft !== savedDraft) {
        await writeDraft(id, draft);
        setSavedDraft(draft);
      }
      const taken = await snapshotDraft(id);
      known.current.set(taken.snapshot.path, draft);
      setSnapshots((list) =>
        list.some((s) => s.snapshot.path === taken.snapshot.path)
          ? list
          : [...list, { snapshot: taken.snapshot, text: draft }],
      );
      toast(`Snapshot saved to ${taken.path}`);
    } catch (e) {
      toast(`Could not snapshot: ${messageOf(e)}`);
    }
  }, [draft, savedDraft, id, toast]);

  const addNamed = useCallback(
    async (list: readonly { name: string; bytes: () => Promise<Uint8Array> }[]) => {
      const added: string[] = [];
      for (const file of list) {
        try {
          added.push((await addFileToWorkspace(id, file.name, await file.bytes())).path);
        } catch (e) {
          toast(`Could not add ${file.name}: ${messageOf(e)}`);
        }
      }
      await refreshFiles();
      if (added.length) toast(addedText(added));
    },
    [id, refreshFiles, toast],
  );

  const addDroppedFiles = useCallback(
    (list: readonly File[]) =>
      addNamed(
        list.map((f) => ({
          name: f.name || 'Pasted file',
          bytes: async () => new Uint8Array(await f.arrayBuffer()),
        })),
      ),
    [addNamed],
  );

  const addPastedText = useCallback(
    async (text: string) => {
      if (!text.trim()) return;
      await addNamed([
        { name: pastedTextName(new Date()), bytes: async () => new TextEncoder().encode(text) },
      ]);
    },
    [addNamed],
  );

  const value = useMemo<WorkspaceValue>(
    () => ({
      id,
      loading,
      error,
      doc,
      workspace: doc,
      rubric: overlay.rubric ?? doc?.rubricData ?? null,
      files,
      draft,
      savedDraft,
      snapshots,
      runs,
      overlay,
      dirty,
      saving,
      setDraft,
      patchOverlay,
      addDroppedFiles,
      addPastedText,
      setFileInclude,
      setFileLabel,
      removeFile,
      save,
      takeSnapshot,
      reload: () => setBump((b) => b + 1),
      refreshFiles,
      setRuns,
      toast,
    }),
    [
      id,
      loading,
      error,
      doc,
      overlay,
      files,
      draft,
      savedDraft,
      snapshots,
      runs,
      dirty,
      saving,
      patchOverlay,
      addDroppedFiles,
      addPastedText,
      setFileInclude,
      setFileLabel,
      removeFile,
      save,
      takeSnapshot,
      refreshFiles,
      toast,
    ],
  );
  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}
