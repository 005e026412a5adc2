// Every learning-platform and calendar-feed failure, turned into advice with a title, a body and,
// where it helps, a next step.

import { defaultUniversity } from '../study/terms/terms';
import { messageOf } from '../lib/errorText';
import { words } from './words';

export interface Advice {
  title: string;
  body: string;
  next?: 'retry' | 'both';
}

export class TokenError extends Error {
  override name = 'TokenError';
  constructor(readonly fix: Advice) {
    super(fix.title);
  }
}

export class FeedError extends Error {
  override name = 'FeedError';
  constructor(readonly fix: Advice) {
    super(fix.title);
  }
}

export const errorText = (e: unknown): string =>
  messageOf(e, (other) => (other == null ? '' : String(other)));

export function isTokenRejected(error: unknown): boolean {
  const text = errorText(error);
  return /\b401\b/.test(text) || /rejected/i.test(text);
}

export function canvasTokenFix(error: unknown, source: 'saved' | 'pasted' = 'saved'): Advice {
  const text = errorText(error);
  if (isTokenRejected(text))
    return source === 'pasted'
      ? {
          title: "Canvas didn't accept this token.",
          body: 'Check Your university above is the one whose Canvas made it. If it is, the token may have been copied short: copy the whole token from Canvas, or make a new one, and paste it here.',
        }
      : {
          title: 'Your Canvas token has expired.',
          body: 'Canvas tokens last 90 days at most, and this one has stopped working. Make a new one in Canvas and paste it here; it takes about a minute.',
        };
  if (/add your canvas token/i.test(text))
    return {
      title: 'No Canvas token is saved.',
      body: 'Connect Canvas with an access token from your Canvas settings.',
    };
  if (/couldn't reach|timed out|connection|dns/i.test(text))
    return {
      title: "Couldn't reach Canvas.",
      body: `Check your internet, then sync again. What was already synced stays on ${words.thisComputer}.`,
      next: 'retry',
    };
  if (/\b(?:500|502|503|504)\b/.test(text))
    return {
      title: 'Canvas is having trouble right now.',
      body: 'Sync again in a few minutes.',
      next: 'retry',
    };
  return {
    title: "Canvas sync didn't finish.",
    body: 'Sync again. If it keeps failing, replace your token.',
    next: 'both',
  };
}

export type LinkKind = 'timetable' | 'outlook' | 'google' | 'icloud' | 'calendar' | 'feed';

function timetableService(): string | null {
  return defaultUniversity().timetable?.name ?? null;
}

const feedRecopy = 'In Canvas open Calendar, then Calendar Feed, copy the link it shows, and paste it here.';

export function recopyText(kind: LinkKind): string {
  switch (kind) {
    case 'timetable': {
      const service = timetableService();
      return service
        ? `In ${service} open your timetable, copy the calendar link again, and paste it here.`
        : "Copy your timetable's calendar link again and paste it here.";
    }
    case 'outlook':
      return 'In Outlook on the web open Calendar, then Settings, then Shared calendars. Publish the calendar again, copy the ICS link, and paste it here.';
    case 'google':
      return 'In Google Calendar open Settings, choose the calendar, copy the Secret address in iCal format again, and paste it here.';
    case 'icloud':
      return words.icloudCalendarRecopy;
    case 'calendar':
      return "Copy the calendar's subscription link again (it starts with webcal:// or https://) and paste it here.";
    case 'feed':
      return feedRecopy;
  }
}

function notThePageText(kind: LinkKind): string {
  switch (kind) {
    case 'timetable': {
      const row = defaultUniversity();
      const service = row.timetable?.name ?? null;
      if (service && row.id === 'uqby')
        return `In ${service}, select Subscribe to your timetable and copy the link it gives you, not the page address.`;
      if (service) return `In ${service}, copy the calendar link it gives you, not the page address.`;
      return 'Copy the calendar link your timetable gives you, not the page address.';
    }
    case 'outlook':
      return 'Copy the ICS link Outlook shows after you publish the calendar, not the HTML one.';
    case 'google':
      return 'Copy the Secret address in iCal format, not the public URL or the embed code.';
    case 'icloud':
      return 'Copy the link Share Calendar shows once Public Calendar is ticked. It starts with webcal://.';
    case 'calendar':
      return 'Copy the subscription link (Subscribe, iCal, ICS or webcal), not the address of the page.';
    case 'feed':
      return feedRecopy;
  }
}

function emptyText(kind: LinkKind): string {
  if (kind === 'timetable') return 'Check the link is for this semester.';
  if (kind === 'feed') return 'Canvas lists nothing due on it yet. Check the link is your own feed.';
  if (kind === 'outlook') return 'Check the calendar you published has events in it.';
  return 'Check the calendar you shared has events in it.';
}

export function calendarLinkFix(error: unknown, kind: LinkKind): Advice {
  const text = errorText(error);
  const recopy = recopyText(kind);
  if (/returned (?:404|410|401|403)\b/.test(text))
    return { title: 'The link stopped working.', body: recopy };
  if (/didn't return a calendar|isn't a calendar/i.test(text))
    return { title: "That link isn't a calendar.", body: notThePageText(kind) };
  if (/no events/i.test(text)) return { title: 'That calendar is empty.', body: emptyText(kind) };
  if (text.includes('Use an https:// or webcal://'))
    return { title: "That isn't a calendar link.", body: recopy };
  if (/didn't allow/i.test(text))
    return {
      title: "The download wasn't allowed.",
      body: `Try again and choose Allow when ${words.yourComputer} asks.`,
      next: 'retry',
    };
  if (/too many new calendar servers/i.test(text))
    return {
      title: 'Too many new calendar servers this session.',
      body: 'Quit and reopen Lumora, then try again.',
      next: 'retry',
    };
  if (/too many calendar fetches/i.test(text))
    return {
      title: 'Too many refreshes in a row.',
      body: 'Wait a few minutes, then refresh again.',
      next: 'retry',
    };
  if (/link is too long/i.test(text))
    return { title: 'That link is too long to be a calendar link.', body: recopy };
  if (/find that calendar's server|private network/i.test(text))
    return { title: "That link doesn't lead anywhere Lumora can reach.", body: recopy };
  if (/took too long|couldn't reach/i.test(text))
    return {
      title: "The calendar server didn't answer.",
      body: `Check your internet, then refresh again. The copy on ${words.thisComputer} stays.`,
      next: 'retry',
    };
  if (/larger than 5 MB/i.test(text))
    return { title: 'That calendar is too big to be a timetable.', body: recopy };
  if (/desktop app/i.test(text))
    return {
      title: 'This needs the Lumora desktop app.',
      body:
        kind === 'feed'
          ? `Open Lumora on ${words.yourComputer} to connect it.`
          : 'Upload the .ics file instead.',
    };
  if (/returned \d+/.test(text))
    return {
      title: 'The calendar server answered with an error.',
      body: 'Refresh again in a few minutes. If it keeps failing, paste a fresh link.',
      next: 'both',
    };
  const title = text.trim() || "The calendar didn't load";
  return { title: /[.!?]$/.test(title) ? title : `${title}.`, body: recopy };
}
