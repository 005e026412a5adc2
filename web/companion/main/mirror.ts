// What the main window mirrors to the companion surfaces, as plain functions of its state.
import type { AssistantState, ChatMessage, ChatScope } from '../../assistant/controller';
import { kindLabels, type Artifact } from '../../assistant/artifacts/model';
import { proposalQuestion, visualAcceptLabel } from '../../assistant/tools/proposals';
import { nextUpItem, nextUpLink } from '../../study/assessments/marks';
import type { TimetableEvent } from '../../study/timetable/ics';
import { unitsInText } from '../../study/materials/references';
import type { RecorderView } from '../../shell/contracts/sessions';
import { paths } from '../../shell/paths';
import { localDateTimeMs } from '../agenda';
import type {
  AgendaItem,
  ChatMirror,
  DueEntry,
  MirrorMessage,
  NextUpSnapshot,
  RecorderMirror,
} from '../bridge';

/** How long after Vessa was last busy an opened popover still shows the conversation. */
export const freshAfterMs = 600_000;
export const shownMessages = 4;

/** Vessa's one-time offer to move into the notch, shown as a proposal while it is pending. */
export const notchOfferProposal = {
  role: 'proposal',
  id: 'vessa-home-offer',
  text: 'Move Vessa to the notch',
  why: 'In the notch Vessa takes no screen. Not now keeps the floating orb.',
  state: 'open',
  result: '',
  error: '',
  accept: 'Move Vessa to the notch',
} as const satisfies MirrorMessage;

const setupStarts = ['Add your own AI key in Settings', 'Vessa needs the Lumora desktop app'];

function mirrorMessage(m: ChatMessage, artifacts: readonly Artifact[]): MirrorMessage {
  switch (m.role) {
    case 'user':
      return { role: 'user', text: m.text, withImage: (m.images?.length ?? 0) > 0 };
    case 'ai': {
      const last = m.artifacts?.at(-1);
      const kind = last ? artifacts.find((a) => a.id === last.id)?.kind : undefined;
      return {
        role: 'ai',
        text: m.text,
        streaming: m.streaming,
        ...(kind ? { made: kindLabels[kind] } : {}),
      };
    }
    case 'error':
      return {
        role: 'error',
        text: m.text,
        setup: setupStarts.some((s) => m.text.startsWith(s)),
        ...(m.cutOff ? { cutOff: true as const } : {}),
      };
    case 'proposal': {
      const p = m.proposal;
      return {
        role: 'proposal',
        text: proposalQuestion(p).replace(/\?$/, ''),
        id: p.id,
        why: p.why,
        state: m.state,
        result: m.result ?? '',
        error: m.error ?? '',
        ...(p.kind === 'visual' ? { accept: visualAcceptLabel(p) } : {}),
      };
    }
  }
}

type ChatView = Pick<AssistantState, 'chat' | 'pending' | 'busy' | 'live' | 'incognito' | 'artifacts'>;

/** The chat as the surfaces show it: nothing while fresh, else its last four messages. */
export function chatMirror(a: ChatView, fresh: boolean, offer: boolean): ChatMirror {
  const shown = fresh ? [] : a.chat.slice(-shownMessages);
  const messages = shown.map((m) => mirrorMessage(m, a.artifacts));
  if (offer) messages.push({ ...notchOfferProposal });
  return {
    messages,
    pending:
      a.busy && !fresh
        ? { orb: a.pending?.state === 'searching' ? 'searching' : 'working', label: a.pending?.label ?? '' }
        : null,
    live: a.live,
    incognito: a.incognito,
    earlier: fresh || a.chat.length > shown.length,
  };
}

/** Whether an opened surface starts on a clean chat: Vessa has been idle for ten minutes. */
export function freshOnOpen(lastBusy: number, now: number): boolean {
  return now - lastBusy > freshAfterMs;
}

export interface SnapshotInput {
  now: Date;
  name: string | null | undefined;
  loading: boolean;
  events: readonly TimetableEvent[];
  blocks: readonly { date: string; start: string; end: string; title: string; unit?: string | null }[];
  assessments: readonly {
    id: string;
    unit: string;
    name: string;
    due: string | null;
    status: string;
    weight?: number | null;
    mark?: number | string | null;
  }[];
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** Today's timetable classes, placed on the given day. */
export function classesOn(day: Date, events: readonly TimetableEvent[]) {
  return events
    .filter((e) => !e.allDay && Number.isFinite(Date.parse(e.start)) && sameDay(new Date(e.start), day))
    .map((e) => {
      const start = new Date(e.start);
      const end = new Date(Math.max(Date.parse(e.end) || start.getTime(), start.getTime()));
      return { key: e.uid, at: start, end, title: e.title, unit: e.unit ?? null, where: e.where ?? '' };
    });
}

const toDate = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

const open = (status: string) => status !== 'submitted' && status !== 'marked';

/** What is next, today's agenda and what is due, as the popover and its docked panel show them. */
export function nextUpSnapshot(input: SnapshotInput): NextUpSnapshot {
  const classes = classesOn(input.now, input.events);
  const assessments = input.assessments.map((a) => ({
    ...a,
    weight: a.weight ?? null,
    mark: a.mark ?? null,
  })) as Parameters<typeof nextUpItem>[2];
  const item = nextUpItem(input.now, classes, assessments);
  const next: NextUpSnapshot['next'] = item
    ? {
        kind: item.kind,
        title: item.title,
        unit: item.unit,
        where: item.kind === 'class' ? item.where || null : null,
        at: item.at.toISOString(),
        overdue: item.kind === 'assessment' ? item.overdue : false,
        to: nextUpLink(item).to,
      }
    : null;
  const day = toDate(input.now);
  const today: AgendaItem[] = [
    ...classes.map((c) => ({
      kind: 'class' as const,
      title: c.title,
      unit: c.unit,
      where: c.where || null,
      start: c.at.toISOString(),
      end: c.end.toISOString(),
    })),
    ...input.blocks
      .filter((b) => b.date === day)
      .flatMap((b) => {
        const start = localDateTimeMs(b.date, b.start);
        const end = localDateTimeMs(b.date, b.end);
        if (!Number.isFinite(start) || !Number.isFinite(end)) return [];
        return [
          {
            kind: 'block' as const,
            title: b.title,
            unit: b.unit ?? null,
            where: null,
            start: new Date(start).toISOString(),
            end: new Date(Math.max(start, end)).toISOString(),
          },
        ];
      }),
  ].sort((a, b) => Date.parse(a.start) - Date.parse(b.start));
  // Each date is read once, and only the six shown get their link.
  const due: DueEntry[] = input.assessments
    .filter((a) => a.due && open(a.status))
    .map((a) => ({ a, at: Date.parse(a.due as string) }))
    .filter((d) => Number.isFinite(d.at))
    .sort((x, y) => x.at - y.at)
    .slice(0, 6)
    .map(({ a }) => ({ title: a.name, unit: a.unit, at: a.due as string, to: paths.deadlines(a.id) }));
  const name = input.name?.trim().split(/\s+/)[0] || null;
  return { name, next, loading: input.loading, today, due };
}

/** The recorder as the surfaces show it: nothing while idle. */
export function recorderMirror(r: RecorderView | null | undefined, now: number): RecorderMirror {
  if (!r || r.status === 'idle') return null;
  return { status: r.status, title: r.title || 'Recording', unit: r.unit, startedAt: r.startedAt ?? now };
}

/** The recording as the notch shows it, while it starts or runs. */
export function notchRecording(r: RecorderView | null | undefined, now: number) {
  if (!r || (r.status !== 'starting' && r.status !== 'recording')) return null;
  return {
    label: r.unit ?? (r.kind === 'meeting' ? 'Meeting' : 'Recording'),
    started: r.startedAt ?? now,
  };
}

/**
 * The scope a surface question is asked in, and the unit it names when that is not the target's:
 * a named unit scopes the question to it, several named units to none, none the current scope.
 */
export function questionScope(
  text: string,
  units: readonly { code: string; name: string }[],
  target: string | null,
  current: ChatScope,
): { scope: ChatScope; asked: string | null } {
  const found = unitsInText(text, units, target);
  if (!found.named) return { scope: current, asked: null };
  if (!found.unit) return { scope: { kind: 'none' }, asked: null };
  const unit = found.unit;
  const same = current.kind === 'unit' && current.unit.toLowerCase() === unit.toLowerCase();
  return {
    scope: same ? current : { kind: 'unit', unit: unit.toUpperCase() },
    asked: unit !== target ? unit : null,
  };
}
