// The workspace page's unsaved state and the form it is kept in: the page holds each file's flags
// together, the stored form keeps the included paths and the labels apart.
import type { MarkTarget, WorkspaceState } from '../../notes/workspaces/state';
import type { Rubric } from '../../notes/rubric/model';

export interface WorkspaceUi {
  submission: string;
  deliverables: WorkspaceState['deliverables'];
  outline: WorkspaceState['outline'];
  brainstorm: string;
  tasks: WorkspaceState['tasks'];
  fileState: Record<string, { include: boolean; label?: string }>;
  self: Record<string, number | null>;
  /** A rubric set on the page and not yet written to rubric.md; never stored in this state. */
  rubric: Rubric | null;
  markTarget: MarkTarget;
}

export const emptyWorkspaceUi = (): WorkspaceUi => ({
  submission: '',
  deliverables: [],
  outline: [],
  brainstorm: '',
  tasks: [],
  fileState: {},
  self: {},
  rubric: null,
  markTarget: null,
});

export function uiStateFromStored(stored: WorkspaceState): WorkspaceUi {
  const fileState: WorkspaceUi['fileState'] = {};
  for (const [path, include] of Object.entries(stored.include)) fileState[path] = { include };
  for (const [path, label] of Object.entries(stored.labels))
    fileState[path] = { include: fileState[path]?.include ?? false, label };
  return {
    submission: stored.submission,
    deliverables: stored.deliverables.map((d) => ({ ...d })),
    outline: stored.outline.map((o) => ({ ...o })),
    brainstorm: stored.brainstorm,
    tasks: stored.tasks.map((t) => ({ ...t })),
    fileState,
    self: { ...stored.self },
    rubric: null,
    markTarget: stored.markTarget ? { ...stored.markTarget } : null,
  };
}

export function storedStateFromUi(ui: WorkspaceUi): WorkspaceState {
  const include: Record<string, boolean> = {};
  const labels: Record<string, string> = {};
  for (const [path, s] of Object.entries(ui.fileState)) {
    if (s.include) include[path] = true;
    if (s.label) labels[path] = s.label;
  }
  return {
    include,
    labels,
    self: { ...ui.self },
    markTarget: ui.markTarget ? { ...ui.markTarget } : null,
    submission: ui.submission,
    deliverables: ui.deliverables.map((d) => ({ ...d })),
    outline: ui.outline.map((o) => ({ ...o })),
    brainstorm: ui.brainstorm,
    tasks: ui.tasks.map((t) => ({ ...t })),
  };
}
