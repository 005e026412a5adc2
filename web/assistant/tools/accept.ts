// What a Yes to a proposal does. Every write goes through the notes folder's own operations (the
// workspace, the session folder, a quick note), which hold the folder's path rules.
import { canvasGetObject } from '../../platform/canvasClient';
import { createAssignmentWorkspace, createSession } from '../../notes/workspaces';
import type { PlannedBlock } from '../../shell/contracts/calendar';
import { paths } from '../../shell/paths';
import { saveFailedText } from '../../ui/settingsToast';
import { newLooseNote, saveLooseNote } from '../quicknotes/looseNotes';
import { shortDate, type Proposal } from './proposals';

export interface KnownAssessment {
  id: string;
  unit: string;
  name: string;
  due?: string | null;
  weight?: number | null;
  url?: string | null;
}

export interface AcceptDeps {
  /** The assessment in the study data, or null. */
  findAssessment: (id: string) => KnownAssessment | null;
  /** Null when the calendar is not there to keep it; answers false when storage refused the block. */
  saveStudyBlock: ((unit: string, block: PlannedBlock) => boolean) | null;
  /** The platform's assignment record (description and rubric), or null when it cannot be had. */
  platformAssignment?: (id: string) => Promise<Record<string, unknown> | null>;
}

export interface Accepted {
  result: string;
  href: string | null;
}

export const goneAssessmentText = 'That assessment is not in your list any more';
export const noteKeptText = 'Note kept in Lumora. No notes folder, so no file was written';
export const noCalendarText = 'The calendar is not available, so the block was not kept';

async function fetchAssignment(id: string): Promise<Record<string, unknown> | null> {
  const m = /^(\d+):(\d+)$/.exec(id);
  if (!m) return null;
  try {
    return await canvasGetObject(`courses/${m[1]}/assignments/${m[2]}`);
  } catch {
    return null;
  }
}

export async function acceptAction(
  p: Exclude<Proposal, { kind: 'visual' }>,
  deps: AcceptDeps,
): Promise<Accepted> {
  switch (p.kind) {
    case 'assignment': {
      const known = p.assessmentId ? deps.findAssessment(p.assessmentId) : null;
      if (!known && !p.name) throw new Error(goneAssessmentText);
      let ws;
      if (known) {
        const record = await (deps.platformAssignment ?? fetchAssignment)(known.id);
        const description = typeof record?.description === 'string' ? record.description : '';
        const hasRubric = Array.isArray(record?.rubric) && record.rubric.length > 0;
        ws = await createAssignmentWorkspace(known.unit, known.name, {
          id: known.id,
          name: known.name,
          due: known.due ?? null,
          weight: known.weight ?? null,
          url: known.url ?? null,
          ...(description.trim() ? { description } : {}),
          ...(hasRubric ? { rubric: record } : {}),
        });
      } else ws = await createAssignmentWorkspace(p.unit, p.name);
      return {
        result: `Workspace ready: ${ws.title || ws.name}`,
        href: paths.unitAssessments(ws.unit, known?.id ?? null),
      };
    }
    case 'notes': {
      const session = await createSession(p.unit, p.stream, p.week);
      return {
        result: `Session folder ready: ${session.path}`,
        href: paths.unitNotes(session.unit),
      };
    }
    case 'note': {
      let failed = false;
      const note = { ...newLooseNote(p.unit), title: p.title };
      const saved = await saveLooseNote(note, () => (failed = true));
      const href = p.unit ? paths.unitNotes(p.unit) : paths.units();
      return { result: !failed && saved.path ? `Note filed at ${saved.path}` : noteKeptText, href };
    }
    case 'block': {
      if (!deps.saveStudyBlock) throw new Error(noCalendarText);
      const kept = deps.saveStudyBlock(p.unit, {
        id: `${p.unit}-ask-${p.date}-${p.start.replace(':', '')}`,
        date: p.date,
        start: p.start,
        end: p.end,
        unit: p.unit,
        title: 'Study block',
        why: p.why,
      });
      if (!kept) throw new Error(saveFailedText);
      return { result: `Kept for ${shortDate(p.date)} at ${p.start}`, href: paths.calendar() };
    }
  }
}
