// Proposals: the model offers an action and the student answers a card with Yes or Not now.
// Nothing is made by the call itself; these functions check and word the offer.
import { ToolCallError, type AgentTool, type ToolOutcome } from '../agent/tools';
import { objectSchema } from './schema';

export type VisualKind = 'diagram' | 'chart' | 'table';

export type Proposal =
  | { id: string; kind: 'assignment'; why: string; unit: string; name: string; assessmentId: string | null }
  | { id: string; kind: 'notes'; why: string; unit: string; week: number; stream: 'lecture' | 'tutorial' }
  | { id: string; kind: 'note'; why: string; unit: string | null; title: string }
  | {
      id: string;
      kind: 'block';
      why: string;
      unit: string;
      date: string;
      start: string;
      end: string;
      minutes: number;
    }
  | { id: string; kind: 'visual'; why: string; visual: VisualKind; subject: string };

export type ProposalState = 'open' | 'working' | 'done' | 'dismissed';

export class ProposalError extends ToolCallError {
  constructor(message: string) {
    super(message);
    this.name = 'ProposalError';
  }
}

export const proposalMissingText =
  'That proposal was missing something. Give the unit code, the details it asks for and a one line why.';
export const visualMissingText =
  "Say which picture (diagram, chart or table) and, in a few plain words and no link, what it is of, e.g. kind diagram, subject 'the amyloid cascade'.";
export const pastMidnightText =
  'A study block has to end by midnight of the day it starts. Start it earlier or make it shorter.';
export const proposedText = 'Proposed. Waiting for the student: nothing has been created yet.';

/** Control characters out, white space collapsed, and a long text cut with "…". */
export function cleanText(raw: unknown, max: number): string {
  if (typeof raw !== 'string') return '';
  const text = raw
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return text.length > max ? `${text.slice(0, max - 1).trimEnd()}…` : text;
}

const unitCode = (raw: unknown) =>
  (typeof raw === 'string' ? raw : '')
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, '')
    .slice(0, 12);

/** A whole number from a number or a numeric text, or null when absent or outside the range. */
function numberIn(raw: unknown, min: number, max: number): number | null {
  let n: number;
  if (typeof raw === 'number') n = raw;
  else if (typeof raw === 'string' && raw.trim() !== '') n = Number(raw.trim());
  else return null;
  if (!Number.isFinite(n)) return null;
  n = Math.round(n);
  return n >= min && n <= max ? n : null;
}

const pad = (n: number) => String(n).padStart(2, '0');

function realDate(y: number, m: number, d: number): boolean {
  const t = new Date(Date.UTC(y, m - 1, d));
  return t.getUTCFullYear() === y && t.getUTCMonth() === m - 1 && t.getUTCDate() === d;
}

const linkLike = /https?:|www\.|\.\w{2,}\/|:\/\//i;

/** The visual's subject in a few plain words, or empty when it holds a link. */
export function cleanSubject(raw: unknown): string {
  let s = cleanText(raw, 400);
  if (linkLike.test(s)) return '';
  s = s
    .replace(/[^\p{L}\p{N} '’\-–,.:;()%&/+$]/gu, ' ')
    .replace(/\s+/g, ' ')
    .replace(/^[\s.,:;\-–]+|[\s.,:;\-–]+$/g, '');
  return s.length > 60 ? `${s.slice(0, 59)}…` : s;
}

const missing = () => new ProposalError(proposalMissingText);

/** A checked, normalised proposal; throws the proposal error the model reads when it is not one. */
export function checkProposal(id: string, name: string, input: Record<string, unknown>): Proposal {
  if (name === 'propose_visual') {
    const visual = input.kind;
    const subject = cleanSubject(input.subject);
    if ((visual !== 'diagram' && visual !== 'chart' && visual !== 'table') || !subject)
      throw new ProposalError(visualMissingText);
    return { id, kind: 'visual', why: cleanText(input.why, 140), visual, subject };
  }
  const why = cleanText(input.why, 140);
  const unit = unitCode(input.unit_code);
  if (!why) throw missing();
  switch (name) {
    case 'propose_assignment_session': {
      const title = cleanText(input.name, 120);
      const assessmentId = cleanText(input.assessment_id, 80) || null;
      if (!unit || (!title && !assessmentId)) throw missing();
      return { id, kind: 'assignment', why, unit, name: title, assessmentId };
    }
    case 'propose_notes_session': {
      const week = numberIn(input.week, 0, 99);
      const stream = input.stream;
      if (!unit || week === null || (stream !== 'lecture' && stream !== 'tutorial')) throw missing();
      return { id, kind: 'notes', why, unit, week, stream };
    }
    case 'propose_file_note': {
      const title = cleanText(input.title, 120);
      if (!title) throw missing();
      return { id, kind: 'note', why, unit: unit || null, title };
    }
    case 'propose_study_block': {
      const minutes = numberIn(input.minutes, 15, 240);
      const m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})/.exec(
        typeof input.start === 'string' ? input.start.trim() : '',
      );
      if (!unit || minutes === null || !m) throw missing();
      const [y, mo, d, h, mi] = m.slice(1).map(Number);
      if (!realDate(y, mo, d) || h > 23 || mi > 59) throw missing();
      // A block keeps the date it starts on, so it may not run past that day's end.
      const endAt = h * 60 + mi + minutes;
      if (endAt >= 24 * 60) throw new ProposalError(pastMidnightText);
      return {
        id,
        kind: 'block',
        why,
        unit,
        date: `${m[1]}-${m[2]}-${m[3]}`,
        start: `${m[4]}:${m[5]}`,
        end: `${pad(Math.floor(endAt / 60))}:${pad(endAt % 60)}`,
        minutes,
      };
    }
  }
  throw missing();
}

/** The proposal a call forms, or null when it forms none. */
export function proposalOf(id: string, name: string, input: Record<string, unknown>): Proposal | null {
  try {
    return checkProposal(id, name, input);
  } catch (e) {
    if (e instanceof ProposalError) return null;
    throw e;
  }
}

const weekdays = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** "2025-03-07" as "Fri 7 Mar". */
export function shortDate(date: string): string {
  const [y, m, d] = date.split('-').map(Number);
  const t = new Date(Date.UTC(y, m - 1, d));
  return `${weekdays[t.getUTCDay()]} ${t.getUTCDate()} ${months[t.getUTCMonth()]}`;
}

export function proposalQuestion(p: Proposal): string {
  switch (p.kind) {
    case 'assignment':
      return `Start a ${p.unit} workspace${p.name ? ` for ${p.name}` : ''}?`;
    case 'notes':
      return `Start ${p.stream} notes for ${p.unit} week ${p.week}?`;
    case 'note':
      return `File a${p.unit ? ` ${p.unit}` : ''} note called ${p.title}?`;
    case 'block':
      return `Put ${p.minutes} min of ${p.unit} on ${shortDate(p.date)} at ${p.start}?`;
    case 'visual':
      return p.visual === 'diagram'
        ? `Draw a diagram of ${p.subject}?`
        : p.visual === 'chart'
          ? `Chart ${p.subject}?`
          : `Put ${p.subject} in a table?`;
  }
}

type Visual = Extract<Proposal, { kind: 'visual' }>;

export const visualAcceptLabel = (p: Visual): string =>
  p.visual === 'diagram' ? 'Yes, draw it' : p.visual === 'chart' ? 'Yes, chart it' : 'Yes, make the table';

export const visualAsk = (p: Visual): string =>
  p.visual === 'diagram'
    ? `Yes, draw a diagram of ${p.subject}.`
    : p.visual === 'chart'
      ? `Yes, chart ${p.subject}.`
      : `Yes, put ${p.subject} in a table.`;

export const visualDoneText = (p: Visual): string =>
  `Asked Vessa for ${p.visual === 'diagram' ? 'the diagram' : p.visual === 'chart' ? 'the chart' : 'the table'}`;

export const proposalSummary = (p: Proposal): string => `offered: ${proposalQuestion(p).replace(/\?$/, '')}`;

const proposalTool = (
  name: string,
  group: 'proposal' | 'visual',
  description: string,
  input_schema: Record<string, unknown>,
  withPlatformAlone = false,
): AgentTool => ({
  name,
  group,
  description,
  input_schema,
  ...(withPlatformAlone ? { withPlatformAlone } : {}),
  async run(input, context): Promise<ToolOutcome> {
    const proposal = checkProposal(context.toolUseId, name, input);
    return { content: proposedText, summary: proposalSummary(proposal), proposal };
  },
});

const whyText = { type: 'string', description: 'One short line saying what you noticed.' };

export function proposalTools(): AgentTool[] {
  return [
    proposalTool(
      'propose_assignment_session',
      'proposal',
      "Offer to open an assignment workspace (brief, rubric, plan and draft in the student's notes folder). This creates nothing: the student sees a card and presses Yes or Not now. Use it when they are asking about an assignment that has no workspace yet. Give assessment_id from list_assessments when you have one, so the brief and rubric come across; otherwise give name.",
      objectSchema(
        {
          unit_code: { type: 'string', description: 'Unit code as returned by list_units.' },
          name: { type: 'string', description: "What to call the workspace. Use the assessment's own name." },
          assessment_id: {
            type: 'string',
            description: 'Id from list_assessments, when the assessment is a real Canvas one.',
          },
          why: {
            type: 'string',
            description:
              "One short line saying what you noticed, e.g. 'Brief 2 is due in 9 days and has no workspace'.",
          },
        },
        ['unit_code', 'why'],
      ),
    ),
    proposalTool(
      'propose_notes_session',
      'proposal',
      'Offer to open a notes session folder for one teaching week of a unit. This creates nothing: the student sees a card and presses Yes or Not now. Use it when they are asking about a lecture or tutorial they have no notes for.',
      objectSchema(
        {
          unit_code: { type: 'string' },
          week: { type: 'integer', minimum: 0, maximum: 99, description: 'Teaching week number.' },
          stream: {
            type: 'string',
            enum: ['lecture', 'tutorial'],
            description: 'Which of the two streams the session is for.',
          },
          why: whyText,
        },
        ['unit_code', 'week', 'stream', 'why'],
      ),
    ),
    proposalTool(
      'propose_file_note',
      'proposal',
      "Offer to file a new, empty note in the student's notes folder for them to write in. This creates nothing and writes no text of yours: the student sees a card and presses Yes or Not now, and the note opens empty under the title given.",
      objectSchema(
        {
          title: { type: 'string', description: 'What the note should be called.' },
          unit_code: {
            type: 'string',
            description: 'Unit code the note belongs to. Omit for a note that belongs to no unit.',
          },
          why: { type: 'string' },
        },
        ['title', 'why'],
      ),
    ),
    proposalTool(
      'propose_study_block',
      'proposal',
      "Offer to put one study block on the student's plan for a unit. This creates nothing: the student sees a card and presses Yes or Not now. Use it when a deadline is close and nothing is set aside for it.",
      objectSchema(
        {
          unit_code: { type: 'string' },
          start: {
            type: 'string',
            description: "Local start, 'YYYY-MM-DDTHH:MM' in Sydney time. No timezone suffix.",
          },
          minutes: { type: 'integer', minimum: 15, maximum: 240, description: 'How long the block runs.' },
          why: {
            type: 'string',
            description: "One short line saying what you noticed, e.g. 'the quiz closes on Friday'.",
          },
        },
        ['unit_code', 'start', 'minutes', 'why'],
      ),
      true,
    ),
    proposalTool(
      'propose_visual',
      'visual',
      'Offer to draw a picture of what you have just explained: the student sees a card ("Draw a diagram of ...?") and presses Yes or Not now, and only a Yes asks you for it, as their next message. Use it once, at the end of an answer that explained a process, pathway, mechanism, cause and effect, comparison or set of numbers in words and made no visual of it: a diagram for steps, causes and structures, a chart for numbers that compare or change, a table for several things compared on the same points. Never offer a visual the student asked for (make it), one already made, one already answered, or in a call (make the picture). The subject is a few plain words, for example \'the amyloid cascade\'.',
      objectSchema(
        {
          kind: {
            type: 'string',
            enum: ['diagram', 'chart', 'table'],
            description: 'diagram, chart or table.',
          },
          subject: {
            type: 'string',
            description:
              'What the picture is of, in a few plain words, under 60 characters. No sentence, no punctuation to speak of.',
          },
          why: { type: 'string', description: 'Optional. One short line on why a picture helps here.' },
        },
        ['kind', 'subject'],
      ),
    ),
  ];
}
