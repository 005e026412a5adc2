// The workspace page's own state, `_workspace.json`. Whatever is in the file, reading it back
// gives a state whose every field has the shape the page expects.
import { abs } from './files';
import { locateWorkspace, type WorkspaceRef } from './locate';
import { MAX_BRAINSTORM, singleLine, WORKSPACE_STATE } from './naming';

export type MarkTarget = { kind: 'draft' } | { kind: 'file'; rel: string } | null;

export interface WorkspaceState {
  include: Record<string, boolean>;
  labels: Record<string, string>;
  self: Record<string, number | null>;
  markTarget: MarkTarget;
  submission: string;
  deliverables: { id: string; text: string; done: boolean; source: 'ai' | 'manual' }[];
  outline: { id: string; title: string; target: number }[];
  brainstorm: string;
  tasks: { id: string; text: string; due: string; done: boolean }[];
}

export const EMPTY_STATE: Readonly<WorkspaceState> = Object.freeze({
  include: {},
  labels: {},
  self: {},
  markTarget: null,
  submission: '',
  deliverables: [],
  outline: [],
  brainstorm: '',
  tasks: [],
});

const emptyState = (): WorkspaceState => ({
  include: {},
  labels: {},
  self: {},
  markTarget: null,
  submission: '',
  deliverables: [],
  outline: [],
  brainstorm: '',
  tasks: [],
});

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** A path inside the workspace that cannot climb out of it. */
export function isSafeWorkspacePath(path: unknown): path is string {
  return (
    typeof path === 'string' &&
    path.length >= 1 &&
    path.length <= 400 &&
    !path.startsWith('/') &&
    path
      .split('/')
      .every(
        (s) =>
          s !== '' && s !== '.' && s !== '..' && !s.includes('\\') && !/[\u0000-\u001f\u007f-\u009f]/.test(s),
      )
  );
}

const cut = (s: string, max: number) => Array.from(s).slice(0, max).join('');
const list = (v: unknown) => (Array.isArray(v) ? v.filter(isRecord) : []);

export function parseWorkspaceState(text: unknown): WorkspaceState {
  let raw: unknown;
  try {
    raw = JSON.parse(String(text ?? ''));
  } catch {
    return emptyState();
  }
  if (!isRecord(raw)) return emptyState();
  const state = emptyState();
  if (isRecord(raw.include)) {
    for (const [k, v] of Object.entries(raw.include))
      if (isSafeWorkspacePath(k) && typeof v === 'boolean') state.include[k] = v;
  }
  if (isRecord(raw.labels)) {
    for (const [k, v] of Object.entries(raw.labels)) {
      if (isSafeWorkspacePath(k) && typeof v === 'string' && Array.from(v).length <= 40)
        state.labels[k] = singleLine(v, 40);
    }
  }
  if (isRecord(raw.self)) {
    for (const [k, v] of Object.entries(raw.self)) {
      if (!/^[A-Za-z0-9_:.-]{1,80}$/.test(k)) continue;
      if (v === null || (typeof v === 'number' && Number.isFinite(v))) state.self[k] = v;
    }
  }
  const target = raw.markTarget;
  if (isRecord(target)) {
    if (target.kind === 'draft') state.markTarget = { kind: 'draft' };
    else if (target.kind === 'file' && isSafeWorkspacePath(target.rel))
      state.markTarget = { kind: 'file', rel: target.rel };
  }
  if (typeof raw.submission === 'string') state.submission = singleLine(raw.submission, 400);
  state.deliverables = list(raw.deliverables)
    .filter((d) => typeof d.id === 'string' && typeof d.text === 'string')
    .slice(0, 50)
    .map((d) => ({
      id: cut(d.id as string, 60),
      text: cut(d.text as string, 400),
      done: d.done === true,
      source: d.source === 'ai' ? 'ai' : 'manual',
    }));
  state.outline = list(raw.outline)
    .filter((o) => typeof o.id === 'string' && typeof o.title === 'string')
    .slice(0, 60)
    .map((o) => {
      const t = typeof o.target === 'number' && Number.isFinite(o.target) ? Math.round(o.target) : 0;
      return {
        id: cut(o.id as string, 60),
        title: cut(o.title as string, 200),
        target: Math.min(100_000, Math.max(0, t)),
      };
    });
  if (typeof raw.brainstorm === 'string') {
    state.brainstorm = cut(
      raw.brainstorm.replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f]/g, ' '),
      MAX_BRAINSTORM,
    );
  }
  state.tasks = list(raw.tasks)
    .filter((t) => typeof t.id === 'string' && typeof t.text === 'string')
    .slice(0, 100)
    .map((t) => ({
      id: cut(t.id as string, 60),
      text: cut(t.text as string, 400),
      due: typeof t.due === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(t.due) ? t.due : '',
      done: t.done === true,
    }));
  return state;
}

export function workspaceStateText(state: unknown): string {
  let parsed: WorkspaceState;
  try {
    parsed = parseWorkspaceState(JSON.stringify(state ?? {}));
  } catch {
    parsed = emptyState();
  }
  return JSON.stringify({ v: 1, ...parsed }, null, 2) + '\n';
}

/** Writes the state whole; only fields that read back valid survive. */
export async function writeWorkspaceState(ref: WorkspaceRef, state: unknown): Promise<{ path: string }> {
  const ws = await locateWorkspace(ref);
  const rel = `${ws.dir}/${WORKSPACE_STATE}`;
  await ws.fs.writeTextFile(abs(ws, rel), workspaceStateText(state));
  return { path: rel };
}
