// The study plan as an iCalendar file the student can import into any calendar application.
import type { UnitBlock } from './studyBlocks';

const uidDomain = 'study-plan.lumora.local';

export const icsEscape = (text: string) =>
  text.replace(/\\/g, '\\\\').replace(/;/g, '\\;').replace(/,/g, '\\,').replace(/\r?\n/g, '\\n');

const encoder = new TextEncoder();
const octets = (s: string) => encoder.encode(s).length;

/**
 * Folds a content line: the first piece at most 73 octets, each continuation a space and at most
 * 72 more, so no line passes 75 octets; a character (a surrogate pair, a multi-byte UTF-8
 * sequence) is never split across lines.
 */
export function foldLine(line: string): string[] {
  const out: string[] = [];
  let piece = '';
  let size = 0;
  let limit = 73;
  for (const ch of line) {
    const n = octets(ch);
    if (size + n > limit) {
      out.push(out.length === 0 ? piece : ` ${piece}`);
      piece = '';
      size = 0;
      limit = 72;
    }
    piece += ch;
    size += n;
  }
  out.push(out.length === 0 ? piece : ` ${piece}`);
  return out;
}

const pad = (n: number) => String(n).padStart(2, '0');
const utcStamp = (d: Date) =>
  `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(d.getUTCHours())}${pad(d.getUTCMinutes())}${pad(d.getUTCSeconds())}Z`;
const floating = (date: string, time: string) => `${date.replace(/-/g, '')}T${time.replace(':', '')}00`;

export function studyPlanIcs(name: string, entries: readonly UnitBlock[], now: Date): string {
  const lines = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'PRODID:-//Lumora//Study plan//EN',
    'CALSCALE:GREGORIAN',
    'METHOD:PUBLISH',
    `X-WR-CALNAME:${icsEscape(name)}`,
  ];
  const stamp = utcStamp(now);
  for (const { unit, block } of entries) {
    lines.push(
      'BEGIN:VEVENT',
      `UID:${icsEscape(block.id)}@${uidDomain}`,
      `DTSTAMP:${stamp}`,
      `DTSTART:${floating(block.date, block.start)}`,
      `DTEND:${floating(block.date, block.end)}`,
      `SUMMARY:${icsEscape(`${unit} ${block.title.toLowerCase()}`)}`,
      `DESCRIPTION:${icsEscape(`${block.why}. Planned by Lumora.`)}`,
      'END:VEVENT',
    );
  }
  lines.push('END:VCALENDAR');
  return lines.flatMap(foldLine).join('\r\n') + '\r\n';
}
