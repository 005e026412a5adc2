// The narrower reads other pages need: modules and their files, the inbox, one assignment's
// rubric, the student's own submission, a page's linked files, a unit's announcements.

import { canvasGetAll, canvasGetObject, CanvasError, requireDesktop } from './canvasClient';
import { canvasCourseId } from './canvasSync';
import { htmlToPlainText } from '../lib/html';

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const textOr = <T>(v: unknown, fallback: T): string | T => (typeof v === 'string' ? v : fallback);
const numberOr = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const digits = /^\d+$/;

function isoOrNull(v: unknown): string | null {
  if (typeof v !== 'string' || !v) return null;
  const t = Date.parse(v);
  return Number.isNaN(t) ? null : new Date(t).toISOString();
}

export async function canvasModules(courseId: string): Promise<Json[]> {
  const list = await canvasGetAll(
    `courses/${courseId}/modules`,
    { 'include[]': 'items', per_page: 50 },
    { maxPages: 3 },
  );
  return (Array.isArray(list) ? list : []).filter(isObject);
}

export interface ModuleFile {
  fileId: string;
  title: string;
  module: string;
  itemUrl: string | null;
}

export function filesOfModules(modules: readonly Json[]): ModuleFile[] {
  const files: ModuleFile[] = [];
  for (const mod of modules) {
    const items = Array.isArray(mod.items) ? mod.items : [];
    for (const item of items) {
      if (!isObject(item) || item.type !== 'File') continue;
      if (item.content_id === undefined || item.content_id === null) continue;
      files.push({
        fileId: String(item.content_id),
        title: textOr(item.title, ''),
        module: textOr(mod.name, ''),
        itemUrl: textOr(item.html_url, null),
      });
    }
  }
  return files;
}

export async function moduleFiles(courseId: string): Promise<ModuleFile[]> {
  return filesOfModules(await canvasModules(courseId));
}

export interface InboxConversation {
  id: number;
  subject: string;
  preview: string;
  lastAt: string | null;
  unread: boolean;
  messageCount: number;
  people: string[];
  courseId: string | null;
  contextName: string | null;
}

function conversationCourse(c: Json): string | null {
  const code = typeof c.context_code === 'string' ? /^course_(\d+)$/.exec(c.context_code) : null;
  if (code) return code[1];
  const contexts = isObject(c.audience_contexts) ? c.audience_contexts : {};
  const courses = isObject(contexts.courses)
    ? Object.keys(contexts.courses).filter((k) => digits.test(k))
    : [];
  return courses.length === 1 ? courses[0] : null;
}

function participantName(p: Json): string {
  return textOr(p.full_name, '') || textOr(p.name, '');
}

export function inboxConversation(c: Json): InboxConversation {
  const audience = new Set((Array.isArray(c.audience) ? c.audience : []).map(String));
  const participants = (Array.isArray(c.participants) ? c.participants : []).filter(isObject);
  const count = c.message_count;
  return {
    id: c.id as number,
    subject: htmlToPlainText(textOr(c.subject, ''), 200),
    preview: htmlToPlainText(textOr(c.last_message, ''), 200).replace(/\s+/g, ' '),
    lastAt: isoOrNull(c.last_message_at),
    unread: c.workflow_state === 'unread',
    messageCount: typeof count === 'number' && count > 0 ? count : 1,
    people: participants
      .filter((p) => audience.has(String(p.id)))
      .map(participantName)
      .filter((n) => n !== ''),
    courseId: conversationCourse(c),
    contextName: textOr(c.context_name, null),
  };
}

export async function canvasInbox(): Promise<InboxConversation[]> {
  const list = await canvasGetAll('conversations', { scope: 'inbox', per_page: 30 }, { maxPages: 1 });
  return (Array.isArray(list) ? list : [])
    .filter((c): c is Json => isObject(c) && typeof c.id === 'number')
    .map(inboxConversation);
}

export interface ConversationMessage {
  id: unknown;
  at: string | null;
  from: string | null;
  body: string[];
  attachments: string[];
}

export interface Conversation {
  id: string;
  subject: string;
  courseId: string | null;
  messages: ConversationMessage[];
}

export async function canvasConversations(id: string): Promise<Conversation> {
  requireDesktop();
  if (!digits.test(id)) throw new CanvasError('Unknown message id');
  const c = await canvasGetObject(`conversations/${id}`, { auto_mark_as_read: 'false' });
  const names = new Map<string, string>();
  for (const p of Array.isArray(c.participants) ? c.participants : [])
    if (isObject(p)) names.set(String(p.id), participantName(p));
  const messages = (Array.isArray(c.messages) ? c.messages : []).filter(isObject).slice(0, 60);
  return {
    id,
    subject: htmlToPlainText(textOr(c.subject, ''), 200),
    courseId: conversationCourse(c),
    messages: messages.map((m) => ({
      id: m.id,
      at: isoOrNull(m.created_at),
      from: m.generated === true ? null : names.get(String(m.author_id)) || null,
      body: htmlToPlainText(textOr(m.body, ''), 8000)
        .split('\n')
        .map((l) => l.trim())
        .filter((l) => l !== ''),
      attachments: (Array.isArray(m.attachments) ? m.attachments : [])
        .filter(isObject)
        .map((a) => textOr(a.display_name, '') || textOr(a.filename, ''))
        .filter((n) => n !== ''),
    })),
  };
}

function checkIds(courseId: string, assignmentId: string): void {
  requireDesktop();
  if (!digits.test(courseId) || !digits.test(assignmentId)) throw new CanvasError('Unknown assessment id');
}

const textOrNull = (v: unknown) => textOr(v, null);

export async function canvasAssignment(courseId: string, assignmentId: string) {
  checkIds(courseId, assignmentId);
  const a = await canvasGetObject(`courses/${courseId}/assignments/${assignmentId}`);
  const settings = isObject(a.rubric_settings) ? a.rubric_settings : null;
  return {
    assignmentName: textOr(a.name, ''),
    pointsPossible: numberOr(a.points_possible),
    gradingType: textOrNull(a.grading_type),
    useRubricForGrading: a.use_rubric_for_grading === true,
    rubric: (Array.isArray(a.rubric) ? a.rubric : []).filter(isObject).map((c) => ({
      id: String(c.id ?? ''),
      description: textOrNull(c.description),
      long_description: textOrNull(c.long_description),
      points: numberOr(c.points),
      criterion_use_range: c.criterion_use_range === true,
      ignore_for_scoring: c.ignore_for_scoring === true,
      ratings: (Array.isArray(c.ratings) ? c.ratings : []).filter(isObject).map((r) => ({
        id: String(r.id ?? ''),
        description: textOrNull(r.description),
        long_description: textOrNull(r.long_description),
        points: numberOr(r.points),
      })),
    })),
    rubricSettings: settings && {
      id: typeof settings.id === 'number' || typeof settings.id === 'string' ? settings.id : null,
      title: settings.title,
      points_possible: settings.points_possible,
      free_form_criterion_comments: settings.free_form_criterion_comments,
      hide_score_total: settings.hide_score_total,
      hide_points: settings.hide_points,
    },
  };
}

export async function canvasOwnSubmission(courseId: string, assignmentId: string) {
  checkIds(courseId, assignmentId);
  const s = await canvasGetObject(`courses/${courseId}/assignments/${assignmentId}/submissions/self`, {
    'include[]': ['rubric_assessment', 'submission_comments'],
  });
  const assessment = isObject(s.rubric_assessment) ? s.rubric_assessment : {};
  return {
    workflowState: s.workflow_state,
    submittedAt: s.submitted_at,
    gradedAt: s.graded_at,
    score: s.score,
    grade: s.grade,
    rubricAssessment: Object.entries(assessment)
      .filter(([, v]) => isObject(v))
      .map(([criterionId, v]) => {
        const entry = v as Json;
        return { criterionId, points: entry.points, ratingId: entry.rating_id, comments: entry.comments };
      }),
    comments: (Array.isArray(s.submission_comments) ? s.submission_comments : [])
      .filter(isObject)
      .map((c) => ({
        id: c.id,
        authorName: c.author_name,
        createdAt: c.created_at,
        comment: textOr(c.comment, ''),
      })),
  };
}

/** The file ids a page links to, in order of first occurrence. */
export function fileIdsOfHtml(html: string): string[] {
  const ids: string[] = [];
  for (const m of html.matchAll(/\/courses\/\d+\/files\/(\d+)/g)) if (!ids.includes(m[1])) ids.push(m[1]);
  return ids;
}

export async function canvasPage(courseId: string, address: string): Promise<string[]> {
  requireDesktop();
  if (!digits.test(courseId)) throw new CanvasError('Unknown course id');
  const page = address.trim();
  if (!page || page.includes('/') || page.includes('..')) throw new CanvasError('Unknown page');
  const body = await canvasGetObject(`courses/${courseId}/pages/${encodeURIComponent(page)}`);
  return fileIdsOfHtml(textOr(body.body, ''));
}

export interface CanvasAnnouncement {
  title: string;
  posted_at: string | null;
  message: string;
}

export const announcementsBackDays = 120;

const utcDay = (t: number) => new Date(t).toISOString().slice(0, 10);

/**
 * A unit's announcements of the last 120 days, newest first, as the platform has them. This is
 * the platform reader itself: the notifications and the unit overview read it directly, and the
 * assistant reaches it only through its own gate.
 */
export async function canvasAnnouncements(
  unitCode: string,
  limit = 8,
  now: number = Date.now(),
): Promise<CanvasAnnouncement[]> {
  requireDesktop();
  const courseId = await canvasCourseId(unitCode);
  const list = await canvasGetAll(
    'announcements',
    {
      'context_codes[]': `course_${courseId}`,
      start_date: utcDay(now - announcementsBackDays * 86_400_000),
      // The platform otherwise stops four weeks after the start date.
      end_date: utcDay(now + 86_400_000),
      per_page: limit,
    },
    { maxPages: 1 },
  );
  return (Array.isArray(list) ? list : [])
    .filter(isObject)
    .slice(0, limit)
    .map((a) => ({
      title: textOr(a.title, ''),
      posted_at: textOr(a.posted_at, null),
      message: htmlToPlainText(textOr(a.message, ''), 1500),
    }));
}
