// The material about where the student is working, sent with every turn of a scoped chat: the
// unit's assignment folders, or one assignment's brief, rubric, draft and included files. All of
// it is outside text, so all of it is fenced, and all of it is cut to fixed budgets.
import { htmlToPlainText } from '../../lib/html';
import { bodyOf } from '../../notes/workspaces/drafts';
import { listWorkspaces, readWorkspace, type WorkspaceSummary } from '../../notes/workspaces';
import type { Rubric } from '../../notes/rubric/model';
import { documentText } from '../workspace/documentText';
import { fenceExplanation, untrustedFence, type UntrustedFence } from './fence';
import type { ChatScope } from './request';

export const projectContextLimits = {
  whole: 40000,
  brief: 8000,
  rubric: 8000,
  draft: 10000,
  file: 6000,
  files: 8,
  read: 12000,
} as const;

export interface ScopeItem {
  kind: string;
  label: string;
  characters: number;
}

export interface ScopeContext {
  text: string;
  items: ScopeItem[];
}

export interface ScopeFile {
  /** From the notes folder. */
  path: string;
  /** From the workspace, as its include list names it. */
  rel: string;
  name: string;
  kind: string;
}

/** What the scope context reads of the notes folder. */
export interface ScopeReaders {
  listWorkspaces(unit: string): Promise<WorkspaceSummary[]>;
  readWorkspace(dir: string): Promise<{
    unit: string;
    name: string;
    title: string;
    brief: string;
    draft: string;
    rubricData: Rubric | null;
    include: Record<string, boolean>;
    labels: Record<string, string>;
    files: ScopeFile[];
  }>;
  /** A file's text, or null when it cannot be read as text. */
  fileText(file: ScopeFile): Promise<string | null>;
}

const thousands = (n: number) => n.toLocaleString('en-AU');

/** The text within its budget, with a line saying where it was cut. */
export function withinBudget(text: string, budget: number): string {
  if (text.length <= budget) return text;
  return `${text.slice(0, budget).trimEnd()}\n[cut at ${thousands(budget)} characters]`;
}

export function rubricAsText(rubric: Rubric): string {
  const lines = [
    `Total ${rubric.totalPoints} points, ${rubric.criteria.length} criteria (source: ${rubric.source}).`,
  ];
  for (const c of rubric.criteria) {
    lines.push(`${c.name} (${c.points} points)`);
    if (c.description) lines.push(`  ${c.description}`);
    for (const b of c.bands) lines.push(`  ${b.label} at ${b.points}: ${b.description}`);
  }
  return lines.join('\n');
}

function unitContext(
  scope: Extract<ChatScope, { kind: 'unit' }>,
  folders: WorkspaceSummary[],
  fence: UntrustedFence,
): ScopeContext {
  const unit = fence.inline(scope.unit, 20);
  let opening = `The student is working in the unit ${unit}. Answer with that unit in mind when the question is about it; a question about another unit or anything else is answered as asked.`;
  if (scope.week) opening += ` The student is looking at Week ${scope.week} of it.`;
  const lines = folders
    .slice(0, 40)
    .map((w) =>
      [
        `- ${fence.inline(w.title || w.name, 160)}`,
        w.due ? `due ${w.due}` : 'no due date',
        ...(w.weight !== null ? [`${w.weight}%`] : []),
        w.rubricCriteria > 0 ? 'has a rubric' : 'no rubric yet',
        `folder ${w.dir}`,
      ].join(', '),
    );
  const list = lines.length
    ? fence.block('PROJECT FOLDERS', lines.join('\n'))
    : 'The student has no assignment project folders for this unit yet.';
  const text = [opening, fenceExplanation(fence), list].join('\n\n');
  return {
    text,
    items: [
      { kind: 'folders', label: `Your ${unit.toUpperCase()} assignment folders`, characters: list.length },
    ],
  };
}

async function assignmentContext(
  dir: string,
  readers: ScopeReaders,
  fence: UntrustedFence,
): Promise<ScopeContext> {
  const ws = await readers.readWorkspace(dir);
  const items: ScopeItem[] = [];
  const parts = [
    `The student has scoped this conversation to one assignment project folder, ${fence.inline(dir, 160)}, for unit ${fence.inline(ws.unit, 20)} and the assessment ${fence.inline(ws.title || ws.name, 160)}.`,
    "Two read-only tools reach that folder: list_project_files lists it, and read_project_file reads one file's text by the path the list gives. They cannot write, move or delete anything. Files the student has not included below can still be read with them when the question needs one.",
    fenceExplanation(fence),
  ];
  const add = (kind: string, label: string, block: string) => {
    if (!block) return;
    parts.push(block);
    items.push({ kind, label, characters: block.length });
  };
  const l = projectContextLimits;
  add('brief', 'Brief', fence.block('BRIEF', withinBudget(htmlToPlainText(bodyOf(ws.brief)), l.brief)));
  if (ws.rubricData)
    add('rubric', 'Rubric', fence.block('RUBRIC', withinBudget(rubricAsText(ws.rubricData), l.rubric)));
  add('draft', 'Draft', fence.block('DRAFT draft.md', withinBudget(bodyOf(ws.draft), l.draft)));

  const used = () => parts.reduce((n, p) => n + p.length, 0) + 2 * (parts.length - 1);
  let taken = 0;
  for (const file of ws.files) {
    if (taken === l.files) break;
    if (!ws.include[file.rel]) continue;
    const budget = Math.min(l.file, l.whole - used() - 400);
    if (budget < 500) break;
    const text = await readers.fileText(file).catch(() => null);
    if (!text?.trim()) continue;
    const label = ws.labels[file.rel] || 'Included file';
    add('file', file.name, fence.block(`FILE ${label}: ${file.name}`, withinBudget(text, budget)));
    taken++;
  }
  return { text: parts.join('\n\n'), items };
}

const isAssignmentDir = (dir: string) => {
  const parts = dir.split('/').filter(Boolean);
  return parts.length === 3 && parts[1] === 'Assignments';
};

/** Reads through the notes folder's own workspace operations and the document-text seam. */
export const notesScopeReaders: ScopeReaders = {
  listWorkspaces: (unit) => listWorkspaces(unit),
  async readWorkspace(dir) {
    const ws = await readWorkspace(dir);
    return { ...ws, include: ws.state.include, labels: ws.state.labels };
  },
  async fileText(file) {
    return (await documentText(file.path, file.kind))?.text ?? null;
  },
};

/** The scope's material, or null when there is none or it cannot be read. */
export async function scopeContext(
  scope: ChatScope,
  readers: ScopeReaders = notesScopeReaders,
): Promise<ScopeContext | null> {
  try {
    const fence = untrustedFence();
    let built: ScopeContext | null = null;
    if (scope.kind === 'unit') built = unitContext(scope, await readers.listWorkspaces(scope.unit), fence);
    else if (scope.kind === 'project' && isAssignmentDir(scope.dir))
      built = await assignmentContext(scope.dir, readers, fence);
    if (!built) return null;
    return { ...built, text: withinBudget(built.text, projectContextLimits.whole) };
  } catch {
    return null;
  }
}
