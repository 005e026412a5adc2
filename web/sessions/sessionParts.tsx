// Pieces both session workspaces share: the header with its filing status and Save, the autosave
// of typed fields, and the save shortcut.
import { useEffect, useRef, type ReactNode } from 'react';
import { holdsModKey } from '../platform/keys';
import { Button, cn } from '../ui';
import type { SessionStream, StudySession } from './sessionRecord';

export interface Filing {
  /** The last local save failed, so typing since then lives only in this window. */
  storageFull: boolean;
  /** Files of this session whose last write failed. */
  unwritten: readonly { file: string; reason: string }[];
  /** The session folder, or where it will be. */
  folder: string;
  filed: boolean;
  /** Why the last filing failed, shown until a filing works. */
  notice?: string | null;
}

export const storageFullText =
  'Your typing could not be kept in the app: its storage is full. Save now to file it in your notes folder.';

export function filingStatus(dirty: boolean, filing: Filing): { text: string; warn: boolean } {
  if (filing.unwritten.length > 0) {
    const f = filing.unwritten[0];
    return { text: `Not saved to ${f.file}: ${f.reason.replace(/\.$/, '')}`, warn: true };
  }
  if (dirty) return { text: 'Unsaved changes', warn: false };
  return filing.filed ? { text: 'Filed', warn: false } : { text: 'Not filed yet', warn: false };
}

export function sessionFolderOf(
  unit: string,
  week: number,
  stream: SessionStream,
  record: StudySession,
): string {
  return (
    record.sessionPath ??
    `${unit}/${stream === 'lecture' ? 'Lectures' : 'Tutorials'}/Week ${String(week).padStart(2, '0')}`
  );
}

export function SessionHeader(props: {
  title: string;
  unit: string;
  week: number;
  stream: SessionStream;
  dirty: boolean;
  filing: Filing;
  saving: boolean;
  canSave: boolean;
  onSave(): void;
  notes: readonly (string | null)[];
  /** The host's navigation row, in place of the heading's own line. */
  nav?: ReactNode;
  controls?: ReactNode;
  more?: ReactNode;
}) {
  const status = filingStatus(props.dirty, props.filing);
  const notes = [props.filing.notice ?? null, ...props.notes].filter((n): n is string => !!n);
  return (
    <header className="flex flex-col gap-2">
      {props.nav}
      <div className="flex flex-wrap items-center gap-3">
        <h1 className="text-2xl font-semibold">{props.title}</h1>
        {props.controls}
        <span
          data-testid="filing-status"
          title={props.filing.folder}
          className={cn('text-sm', status.warn ? 'text-warn' : 'text-ink-2')}
        >
          {status.text}
        </span>
        <span className="ml-auto flex items-center gap-2">
          {props.more}
          <Button size="sm" disabled={!props.canSave} onClick={props.onSave}>
            {props.saving ? 'Saving' : 'Save'}
          </Button>
        </span>
      </div>
      {props.filing.storageFull && (
        <p role="alert" className="text-sm text-warn">
          {storageFullText}
        </p>
      )}
      {notes.map((n) => (
        <p key={n} className="text-sm text-warn">
          {n}
        </p>
      ))}
    </header>
  );
}

/** Patches the fields that differ from the record 400 ms after the last change, and on close. */
export function useAutoPatch(
  fields: Partial<StudySession>,
  record: StudySession,
  patch: (fields: Partial<StudySession>) => void,
) {
  const latest = useRef({ fields, record, patch });
  latest.current = { fields, record, patch };
  const changed = () => {
    const { fields: f, record: r } = latest.current;
    const out: Partial<StudySession> = {};
    for (const [k, v] of Object.entries(f) as [keyof StudySession, unknown][]) {
      if (r[k] !== v) (out as Record<string, unknown>)[k] = v;
    }
    return out;
  };
  const key = JSON.stringify(fields);
  useEffect(() => {
    const t = setTimeout(() => {
      const diff = changed();
      if (Object.keys(diff).length > 0) latest.current.patch(diff);
    }, 400);
    return () => clearTimeout(t);
  }, [key]);
  useEffect(
    () => () => {
      const diff = changed();
      if (Object.keys(diff).length > 0) latest.current.patch(diff);
    },
    [],
  );
}

/** Ctrl+S (Cmd+S on macOS) saves while saving is possible; Alt, Shift and composition are ignored. */
export function useSaveShortcut(enabled: boolean, save: () => void) {
  const latest = useRef({ enabled, save });
  latest.current = { enabled, save };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key.toLowerCase() !== 's' || !holdsModKey(e) || e.altKey || e.shiftKey || e.isComposing) return;
      e.preventDefault();
      if (latest.current.enabled) latest.current.save();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
