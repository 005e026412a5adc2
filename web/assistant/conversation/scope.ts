// The chat's scope as the page the student is on suggests it, and the starters each scope offers.
import { isUnitCode, paths, teachingWeek } from '../../shell/paths';
import type { ChatScope } from '../agent/request';
import { aiRuleOf } from '../policy';
import type { AiRule } from '../../ui/status';
import { isSafeWorkspacePath } from '../../notes/workspaces/state';
import { isAssignmentFolder } from '../tools/project';

export { isAssignmentFolder };

/** An assessment as the study data holds it, as far as the scope reads it. */
export interface ScopeAssessment {
  id: string;
  unit: string;
  name: string;
  ai?: string;
}

/** An assignment workspace of a unit: its folder and the platform assessment it is linked to. */
export interface ScopeWorkspace {
  path: string;
  name: string;
  assessmentId: string | null;
}

const none: ChatScope = { kind: 'none' };

const decode = (text: string) => {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
};

/** The scope of an assignment workspace, labelled by its assessment when the study data has it. */
export function projectScope(
  workspace: ScopeWorkspace & { unit?: string },
  assessments: readonly ScopeAssessment[],
): Extract<ChatScope, { kind: 'project' }> {
  const linked = workspace.assessmentId
    ? (assessments.find((a) => a.id === workspace.assessmentId) ?? null)
    : null;
  const unit = (workspace.unit ?? workspace.path.split('/')[0] ?? '').toUpperCase();
  return {
    kind: 'project',
    unit,
    dir: workspace.path,
    assessmentId: linked?.id ?? workspace.assessmentId ?? null,
    label: linked?.name ?? workspace.name,
  };
}

const linkedTo = (workspaces: readonly ScopeWorkspace[], assessment: ScopeAssessment) =>
  workspaces.find((w) => {
    if (!w.assessmentId) return false;
    if (w.assessmentId === assessment.id) return true;
    const part = (id: string) => id.slice(id.lastIndexOf(':') + 1);
    return (
      assessment.id.includes(':') &&
      part(w.assessmentId) === part(assessment.id) &&
      !w.assessmentId.includes(':')
    );
  }) ?? null;

/** The scope the page at `path` suggests; `workspaces` are those of the unit the page points at. */
export function scopeOfPath(
  path: string,
  query: URLSearchParams | string,
  assessments: readonly ScopeAssessment[],
  workspaces: readonly ScopeWorkspace[] = [],
): ChatScope {
  const q = typeof query === 'string' ? new URLSearchParams(query) : query;
  const parts = path.replace(/\/+$/, '').split('/').filter(Boolean);
  if (parts[0] === 'study' && isUnitCode(parts[1]) && parts.length === 2)
    return { kind: 'unit', unit: parts[1].toUpperCase() };
  if (parts[0] === 'units' && isUnitCode(parts[1])) {
    const unit = parts[1].toUpperCase();
    if (parts[2] === 'weeks' && parts.length === 4) {
      const week = /^\d{1,2}$/.test(parts[3]) ? teachingWeek(parts[3]) : null;
      if (week !== null) return { kind: 'unit', unit, week, label: `Week ${week}` };
    }
    if (parts[2] === 'assessments' && parts.length >= 4) {
      const dir = decode(parts.slice(3).join('/'));
      // A folder the page names must stay a plain notes-folder path, whatever a link put in the address.
      if (dir && isSafeWorkspacePath(dir)) {
        const ws = workspaces.find((w) => w.path === dir);
        const linked = ws?.assessmentId ? assessments.find((a) => a.id === ws.assessmentId) : null;
        return {
          kind: 'project',
          unit,
          dir,
          assessmentId: linked?.id ?? ws?.assessmentId ?? null,
          label: linked?.name ?? ws?.name ?? dir.split('/').pop() ?? dir,
        };
      }
    }
    return { kind: 'unit', unit };
  }
  if (parts[0] === 'deadlines' && parts.length === 1) {
    const id = q.get('id');
    const assessment = id ? assessments.find((a) => a.id === id) : null;
    if (!assessment) return none;
    const ws = linkedTo(workspaces, assessment);
    if (ws) return { ...projectScope({ ...ws, unit: assessment.unit }, assessments), label: assessment.name };
    return {
      kind: 'unit',
      unit: assessment.unit.toUpperCase(),
      assessmentId: assessment.id,
      label: assessment.name,
    };
  }
  if (parts[0] === 'revise' && parts.length === 1) {
    const unit = q.get('unit');
    return isUnitCode(unit) ? { kind: 'unit', unit: unit.toUpperCase() } : none;
  }
  return none;
}

/** The unit whose workspaces the scope of the page needs: an assessment page's, or a deadline's. */
export function assessmentOfPath(
  path: string,
  query: URLSearchParams | string,
  assessments: readonly ScopeAssessment[],
): string | null {
  const q = typeof query === 'string' ? new URLSearchParams(query) : query;
  const parts = path.replace(/\/+$/, '').split('/').filter(Boolean);
  if (parts[0] === 'units' && isUnitCode(parts[1]) && parts[2] === 'assessments' && parts.length >= 4)
    return parts[1].toUpperCase();
  if (parts[0] === 'deadlines' && parts.length === 1) {
    const id = q.get('id');
    const a = id ? assessments.find((x) => x.id === id) : null;
    return a ? a.unit.toUpperCase() : null;
  }
  return null;
}

export function scopeLabel(scope: ChatScope): string | null {
  if (scope.kind === 'none') return null;
  if (scope.label) return scope.label;
  if (scope.kind === 'unit' && scope.week != null) return `Week ${scope.week}`;
  return null;
}

/** What the AI-use policy is asked about for the scope. */
export function scopeAiTarget(
  scope: ChatScope,
  assessments: readonly ScopeAssessment[],
): { unit: string | null; assessmentId: string | null; rule: AiRule | null } {
  if (scope.kind === 'none') return { unit: null, assessmentId: null, rule: null };
  const id = scope.assessmentId ?? null;
  const known = id ? assessments.find((a) => a.id === id) : null;
  return { unit: scope.unit || null, assessmentId: id, rule: known ? aiRuleOf(known) : null };
}

export type Starter = { label: string; text: string } | { label: string; link: string; hint: string };

export const isLinkStarter = (s: Starter): s is Extract<Starter, { link: string }> => 'link' in s;

const ask = (label: string, text: string): Starter => ({ label, text });

export function scopeStarters(
  scope: ChatScope,
  { hasNotes, aiBlocked }: { hasNotes: boolean; aiBlocked: boolean },
): Starter[] {
  let all: Starter[];
  if (scope.kind === 'project' && scope.vessa && !isAssignmentFolder(scope.dir)) {
    all = [
      ask("What's in here", "What's in this project's folder, and what matters most?"),
      ask('Make flashcards', "Make a flashcard deck from this project's knowledge"),
      ask('Plan the work', 'Make a study plan for this project over the next two weeks'),
    ];
  } else if (scope.kind === 'project' || (scope.kind === 'unit' && scope.assessmentId)) {
    all = [
      ask('What the rubric rewards', 'What does the rubric reward most, criterion by criterion?'),
      ask('Explain the brief', 'Explain the brief in plain words: what exactly am I being asked to do?'),
      ask("What's left", "What's left to do on this, in order?"),
    ];
  } else if (scope.kind === 'unit' && scope.week != null) {
    const n = scope.week;
    all = [
      ask(`Summarise week ${n}`, `Summarise week ${n} of ${scope.unit} in five points`),
      ask(`Quiz me on week ${n}`, `Quiz me on week ${n} of ${scope.unit}, one question at a time`),
      hasNotes
        ? ask('What did I miss', `What's in the week ${n} slides that my notes don't cover?`)
        : ask('Explain', 'Explain '),
    ];
  } else if (scope.kind === 'unit') {
    all = [
      ask(`What's due in ${scope.unit}`, `What's due in ${scope.unit}, and what is each worth?`),
      ask('Explain', 'Explain '),
      ask('Quiz me', 'Quiz me on '),
    ];
  } else {
    all = [
      {
        label: 'Plan my week',
        link: paths.calendar(),
        hint: 'Opens Calendar, where Plan my week suggests study blocks around your classes and deadlines without AI',
      },
      ask('Deadlines', "What's due in the next two weeks?"),
      ask('Explain', 'Explain '),
      hasNotes ? ask('My notes', 'What do my notes say about ') : ask('Quiz me', 'Quiz me on '),
    ];
  }
  return aiBlocked ? all.filter(isLinkStarter) : all;
}

const questionWords = /^(what|which|when|where|why|how|who|is|are|do|does|can)\b/i;
const requestWords = /^(quiz|summarise|summarize|explain|make|plan|compare)\b/i;

/** A starter's text as a suggestion typed out for the student. */
export function starterAsText(text: string): string {
  const t = text.replace(/\s+$/, '');
  const small = t.charAt(0).toLowerCase() + t.slice(1);
  if (questionWords.test(t)) return `Ask me ${small.replace(/\?$/, '')}`;
  if (requestWords.test(t)) return `Ask me to ${small}`;
  return `Ask me about ${small}`;
}
