// The learning-platform tools: they read the study snapshot (kept two minutes) and, for one
// assessment's details, its announcements and modules, ask the platform itself.
import { htmlToPlainText } from '../../lib/html';
import { canvasGetObject, CanvasError } from '../../platform/canvasClient';
import { canvasAnnouncements, canvasModules } from '../../platform/canvasReads';
import { canvasSync, type StudySnapshot } from '../../platform/canvasSync';
import { loadNotMine } from '../../study/data/studyStorage';
import type { AgentTool } from '../agent/tools';
import { aiBlockReason, aiRuleOf } from '../policy';
import { checkGate } from './gate';
import { objectSchema } from './schema';

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const orNull = (v: unknown) => (v === undefined ? null : v);

export interface CanvasToolDeps {
  snapshot: () => Promise<StudySnapshot>;
  notMine: () => readonly string[];
}

export const canvasToolDeps: CanvasToolDeps = {
  snapshot: () => canvasSync(),
  notMine: () => loadNotMine().ids,
};

export const defaultAnnouncements = 8;
export const maxAnnouncements = 20;

/** A unit code as the model wrote it, checked against the current units; empty stays empty. */
function unitOf(snapshot: StudySnapshot, raw: unknown): string {
  const code = String(raw ?? '')
    .trim()
    .toUpperCase();
  if (!code) return '';
  if (!snapshot.units.some((u) => u.code === code))
    throw new CanvasError(`No current unit with code ${code}`);
  return code;
}

/**
 * The limit of announcements: 8 when absent or 0, a numeric text read as a whole number, kept
 * within 1 to 20 so a wild value never reaches the platform or cuts the list from its end.
 */
export function announcementLimit(raw: unknown): number {
  let n: number;
  if (raw === undefined || raw === null) n = 0;
  else if (typeof raw === 'number' && Number.isFinite(raw)) n = Math.trunc(raw);
  else if (typeof raw === 'string' && /^\s*[+-]?\d+\s*$/.test(raw)) n = Number(raw.trim());
  else throw new CanvasError(`invalid literal for int() with base 10: '${String(raw)}'`);
  if (n === 0) return defaultAnnouncements;
  return Math.min(maxAnnouncements, Math.max(1, n));
}

const statusOf = (raw: unknown) => (raw === 'open' || raw === 'submitted' || raw === 'marked' ? raw : 'all');

export function canvasTools(deps: CanvasToolDeps = canvasToolDeps): AgentTool[] {
  return [
    {
      name: 'list_units',
      group: 'canvas',
      description:
        "List the student's current Canvas units: unit code, name, term and current Canvas score (percent, may be null).",
      input_schema: objectSchema({}),
      async run() {
        const { units } = await deps.snapshot();
        const list = units.map(({ id, code, name, term, score }) => ({ id, code, name, term, score }));
        return { content: JSON.stringify(list), summary: `${list.length} units` };
      },
    },
    {
      name: 'list_assessments',
      group: 'canvas',
      description:
        'List assessments from Canvas with id, due date (ISO 8601, UTC), approximate weight (percent, null if unknown), status (todo, submitted, marked) and mark (percent). Filter by unit and status.',
      input_schema: objectSchema({
        unit_code: {
          type: 'string',
          description: 'Unit code as returned by list_units. Omit for every unit.',
        },
        status: {
          type: 'string',
          enum: ['open', 'submitted', 'marked', 'all'],
          description: 'open = not yet submitted. Defaults to all.',
        },
      }),
      async run(input) {
        const snapshot = await deps.snapshot();
        const unit = unitOf(snapshot, input.unit_code);
        checkGate("That unit's assessments", unit || null);
        const status = statusOf(input.status);
        const hidden = new Set(deps.notMine());
        const list = snapshot.assessments
          .filter((a) => !hidden.has(a.id))
          .filter((a) => !unit || a.unit === unit)
          .filter((a) => status === 'all' || a.status === (status === 'open' ? 'todo' : status))
          .filter((a) => aiBlockReason(a.unit, a.id, aiRuleOf(a)) === null);
        return { content: JSON.stringify(list), summary: `${list.length} assessments` };
      },
    },
    {
      name: 'get_assessment_details',
      group: 'canvas',
      description:
        "Get one assessment's full instructions, rubric criteria, points and submission state. Use an id from list_assessments.",
      input_schema: objectSchema({ assessment_id: { type: 'string' } }, ['assessment_id']),
      async run(input) {
        const id = String(input.assessment_id ?? '').trim();
        const m = /^(\d+):(\d+)$/.exec(id);
        if (!m) throw new CanvasError('Unknown assessment id');
        const snapshot = await deps.snapshot();
        const known = snapshot.assessments.find((a) => a.id === id);
        checkGate('That assessment', known?.unit ?? null, id, aiRuleOf(known ?? { id }));
        const a = await canvasGetObject(`courses/${m[1]}/assignments/${m[2]}`, { 'include[]': 'submission' });
        const s = isObject(a.submission) ? a.submission : {};
        const details = {
          name: orNull(a.name),
          due: orNull(a.due_at),
          points_possible: orNull(a.points_possible),
          submission_types: orNull(a.submission_types),
          description: htmlToPlainText(typeof a.description === 'string' ? a.description : '', 6000),
          rubric: (Array.isArray(a.rubric) ? a.rubric : []).filter(isObject).map((c) => {
            const long = typeof c.long_description === 'string' ? c.long_description : '';
            return {
              criterion: orNull(c.description),
              points: orNull(c.points),
              details: long.length > 400 ? `${long.slice(0, 400)}…` : long,
            };
          }),
          submission: {
            workflow_state: orNull(s.workflow_state),
            submitted_at: orNull(s.submitted_at),
            score: orNull(s.score),
            grade: orNull(s.grade),
            late: orNull(s.late),
            missing: orNull(s.missing),
          },
        };
        const name = typeof a.name === 'string' && a.name ? a.name : 'details';
        return { content: JSON.stringify(details), summary: name };
      },
    },
    {
      name: 'get_announcements',
      group: 'canvas',
      description: "Get a unit's Canvas announcements from roughly the last four months, newest first.",
      input_schema: objectSchema(
        { unit_code: { type: 'string' }, limit: { type: 'integer', minimum: 1, maximum: 20 } },
        ['unit_code'],
      ),
      async run(input) {
        const limit = announcementLimit(input.limit);
        const unit = unitOf(await deps.snapshot(), input.unit_code);
        if (!unit) throw new CanvasError('No current unit with code ');
        checkGate("That unit's announcements", unit);
        const list = await canvasAnnouncements(unit, limit);
        return { content: JSON.stringify(list.slice(0, limit)), summary: `${list.length} announcements` };
      },
    },
    {
      name: 'list_modules',
      group: 'canvas',
      description:
        "List a unit's Canvas modules and the items in each (lecture slides, readings, quizzes, pages).",
      input_schema: objectSchema({ unit_code: { type: 'string' } }, ['unit_code']),
      async run(input) {
        const snapshot = await deps.snapshot();
        const unit = unitOf(snapshot, input.unit_code);
        if (!unit) throw new CanvasError('No current unit with code ');
        checkGate("That unit's modules", unit);
        const course = snapshot.units.find((u) => u.code === unit)!;
        const modules = (await canvasModules(course.id)).map((mod) => ({
          module: typeof mod.name === 'string' ? mod.name : '',
          items: (Array.isArray(mod.items) ? mod.items : [])
            .filter(isObject)
            .slice(0, 40)
            .map((i) => `${String(i.type ?? '')}: ${String(i.title ?? '')}`),
        }));
        return { content: JSON.stringify(modules), summary: `${modules.length} modules` };
      },
    },
  ];
}
