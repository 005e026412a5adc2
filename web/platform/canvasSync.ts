// The study snapshot: the student's current courses and their assessments, read once and kept
// for two minutes so pages and the assistant do not re-read the platform on every question.

import { canvasGetAll, CanvasError, mapLimited, requireDesktop, roundHalfEven } from './canvasClient';
import { secretExists } from '../study/data/studySettings';
import { findUnitCode } from '../study/data/unitCode';

export interface CanvasCourse {
  id: string;
  code: string;
  name: string;
  term: string;
  score: number | null;
  weighted: boolean;
  inTermNow: boolean;
  dated: boolean;
}

export type PlatformStatus = 'todo' | 'submitted' | 'marked';

export interface CanvasAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  dueText?: string;
  weight: number | null;
  group: string;
  groupWork?: true;
  status: PlatformStatus;
  mark: number | string | null;
  url: string;
}

export interface SnapshotUnit {
  id: string;
  code: string;
  name: string;
  term: string;
  score: number | null;
}

export interface StudySnapshot {
  me: { name: string };
  units: SnapshotUnit[];
  assessments: CanvasAssessment[];
  syncedAt: string;
}

export const snapshotLifeMs = 120_000;
const courseReadsAtOnce = 6;

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');

const yearBrackets = /\([^()]*\b20\d\d\b[^()]*\)|\[[^[\]]*\b20\d\d\b[^[\]]*\]/;
const edgeMarks = /^[\s\-:|]+|[\s\-:|]+$/g;

/** "COMP1000 - Programming Basics (S1 2026)" becomes "Programming Basics". */
export function cleanCourseName(name: string, code: string): string {
  let cleaned = name.split(code).join('').replace(edgeMarks, '');
  cleaned = cleaned.replace(yearBrackets, '').replace(edgeMarks, '');
  return cleaned || code;
}

function parsedTime(value: unknown): number | null | 'bad' {
  if (value === null || value === undefined || value === '') return null;
  const t = Date.parse(String(value));
  return Number.isNaN(t) ? 'bad' : t;
}

/** A term date that does not parse counts as in term; missing dates do not limit it. */
export function courseInTerm(term: unknown, now: number): { inTermNow: boolean; dated: boolean } {
  const t = isObject(term) ? term : {};
  const start = parsedTime(t.start_at);
  const end = parsedTime(t.end_at);
  const dated = start !== null || end !== null;
  if (start === 'bad' || end === 'bad') return { inTermNow: true, dated };
  return { inTermNow: (start === null || start <= now) && (end === null || end >= now), dated };
}

function enrolmentScore(course: Json): number | null {
  const enrolments = Array.isArray(course.enrollments) ? course.enrollments : [];
  for (const e of enrolments) {
    if (!isObject(e)) continue;
    const score = e.computed_current_score;
    if (typeof score === 'number' && Number.isFinite(score)) return score;
  }
  return null;
}

/** Courses of the current term: the ones in term now, else all; undated strays dropped. */
export function coursesOfTerm(raw: unknown[], now: number = Date.now()): CanvasCourse[] {
  const courses: CanvasCourse[] = [];
  for (const c of raw) {
    if (!isObject(c) || c.access_restricted_by_date) continue;
    const code = findUnitCode(text(c.course_code)) ?? findUnitCode(text(c.name));
    if (!code) continue;
    const term = isObject(c.term) ? c.term : {};
    courses.push({
      id: String(c.id),
      code,
      name: cleanCourseName(text(c.name), code),
      term: text(term.name),
      score: enrolmentScore(c),
      weighted: c.apply_assignment_group_weights === true,
      ...courseInTerm(c.term, now),
    });
  }
  const current = courses.filter((c) => c.inTermNow);
  const kept = current.length > 0 ? current : courses;
  if (!kept.some((c) => c.dated)) return kept;
  const datedCodes = new Set(kept.filter((c) => c.dated).map((c) => c.code));
  return kept.filter((c) => c.dated || datedCodes.has(c.code));
}

export async function canvasCourses(now: number = Date.now()): Promise<CanvasCourse[]> {
  const raw = await canvasGetAll('courses', {
    enrollment_state: 'active',
    'include[]': ['term', 'total_scores'],
    per_page: 100,
  });
  return coursesOfTerm(Array.isArray(raw) ? raw : [], now);
}

function statusAndMark(assignment: Json): { status: PlatformStatus; mark: number | string | null } {
  const submission = isObject(assignment.submission) ? assignment.submission : {};
  const state = submission.workflow_state;
  const score = submission.score;
  if (state === 'graded' && score !== undefined && score !== null) {
    const points = assignment.points_possible;
    if (typeof points === 'number' && points > 0 && typeof score === 'number')
      return { status: 'marked', mark: roundHalfEven((score / points) * 100) };
    const grade = submission.grade;
    return { status: 'marked', mark: typeof grade === 'string' ? grade : null };
  }
  if (state === 'submitted' || state === 'pending_review' || submission.submitted_at)
    return { status: 'submitted', mark: null };
  return { status: 'todo', mark: null };
}

/** The assessments of one course's assignment groups, weights shared within a group. */
export function assessmentsOfGroups(course: CanvasCourse, groups: unknown[]): CanvasAssessment[] {
  const records: CanvasAssessment[] = [];
  for (const group of groups) {
    if (!isObject(group)) continue;
    const assignments = (Array.isArray(group.assignments) ? group.assignments : []).filter(
      (a): a is Json => isObject(a) && a.published !== false,
    );
    const groupWeight = group.group_weight;
    let weight: number | null = null;
    if (course.weighted && typeof groupWeight === 'number' && Number.isFinite(groupWeight))
      weight = assignments.length === 1 ? groupWeight : roundHalfEven(groupWeight / assignments.length, 1);
    for (const a of assignments) {
      const due = typeof a.due_at === 'string' && a.due_at ? a.due_at : null;
      const record: CanvasAssessment = {
        id: `${course.id}:${String(a.id)}`,
        unit: course.code,
        name: text(a.name) || 'Untitled',
        due,
        weight,
        group: text(group.name),
        ...statusAndMark(a),
        url: text(a.html_url),
      };
      if (!due) record.dueText = 'No due date';
      if (a.group_category_id !== null && a.group_category_id !== undefined) record.groupWork = true;
      records.push(record);
    }
  }
  return records;
}

export async function canvasAssignments(course: CanvasCourse): Promise<CanvasAssessment[]> {
  const groups = await canvasGetAll(`courses/${course.id}/assignment_groups`, {
    'include[]': ['assignments', 'submission'],
    'exclude_response_fields[]': ['description', 'rubric'],
    per_page: 100,
  });
  return assessmentsOfGroups(course, Array.isArray(groups) ? groups : []);
}

/** One unit per code: a dated course wins over an undated one, otherwise the first. */
export function unitsOfCourses(courses: readonly CanvasCourse[]): SnapshotUnit[] {
  const byCode = new Map<string, CanvasCourse>();
  for (const course of courses) {
    const held = byCode.get(course.code);
    if (!held || (!held.dated && course.dated)) byCode.set(course.code, course);
  }
  return [...byCode.values()].map(({ id, code, name, term, score }) => ({ id, code, name, term, score }));
}

let cached: { snapshot: StudySnapshot; at: number } | null = null;

export function clearCanvasCache(): void {
  cached = null;
}

export async function canvasSync({ force = false }: { force?: boolean } = {}): Promise<StudySnapshot> {
  requireDesktop();
  if (!force && cached && Date.now() - cached.at < snapshotLifeMs) return cached.snapshot;
  if (!(await secretExists('canvas_token'))) throw new CanvasError('Add your Canvas token in Settings');
  const self: unknown = await canvasGetAll('users/self');
  const me = isObject(self) ? self : {};
  const courses = await canvasCourses();
  const lists = await mapLimited(courses, courseReadsAtOnce, (course) => canvasAssignments(course));
  const snapshot: StudySnapshot = {
    me: { name: text(me.short_name) || text(me.name) || 'Student' },
    units: unitsOfCourses(courses),
    assessments: lists.flat(),
    syncedAt: new Date().toISOString(),
  };
  cached = { snapshot, at: Date.now() };
  return snapshot;
}

export async function canvasCourseId(code: string): Promise<string> {
  const wanted = code.trim().toUpperCase();
  const snapshot = await canvasSync();
  const unit = snapshot.units.find((u) => u.code === wanted);
  if (!unit) throw new CanvasError(`No current unit with code ${wanted}`);
  return unit.id;
}
