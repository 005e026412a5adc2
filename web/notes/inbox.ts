import { VaultError } from './errors';
import { requireVaultRoot } from './location';
import { joinPath } from './paths';
import { notesPlatform, type NotesFs } from './platform';
import { invalidateNotesIndex } from './stale';

export const inboxPath = 'Lumora Inbox.md';

export const inboxTemplate =
  '---\ntags: [inbox, tavelo]\n---\n\n# Lumora Inbox\n\nQuick captures from Lumora. File them into the right note when you review.\n\n';

const captureLimit = 4000;

let sydneyFormat: Intl.DateTimeFormat | null = null;

/** "YYYY-MM-DD HH:MM" of an instant on the clock in Sydney. */
export function sydneyTimestamp(at: Date): string {
  sydneyFormat ??= new Intl.DateTimeFormat('en-AU', {
    timeZone: 'Australia/Sydney',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  });
  const part: Record<string, string> = {};
  for (const p of sydneyFormat.formatToParts(at)) part[p.type] = p.value;
  return `${part.year}-${part.month}-${part.day} ${part.hour}:${part.minute}`;
}

// Everything that creates or appends to the inbox runs one at a time: two first captures, or a
// capture beside the folder set-up, would otherwise both find the inbox missing and the later
// template write would wipe the earlier capture.
let inboxTail: Promise<unknown> = Promise.resolve();

export function withInbox<T>(work: () => Promise<T>): Promise<T> {
  const run = inboxTail.then(work, work);
  inboxTail = run.catch(() => undefined);
  return run;
}

/** Writes the inbox template when the inbox is missing; call inside `withInbox`. */
export async function writeInboxIfMissing(fs: NotesFs, abs: string): Promise<boolean> {
  if (await fs.exists(abs)) return false;
  await fs.writeTextFile(abs, inboxTemplate);
  return true;
}

/** Appends one timestamped line to the inbox note, creating it first when missing. */
export async function captureToInbox(text: string): Promise<{ path: string }> {
  const { fs } = notesPlatform();
  const line = String(text ?? '')
    .replace(/\s+/g, ' ')
    .trim();
  if (line === '') throw new VaultError('Nothing to capture');
  if (Array.from(line).length > captureLimit) throw new VaultError('That capture is too long');
  const stamp = sydneyTimestamp(new Date());
  // The turn is taken before anything is awaited, so captures land in the order they were made.
  await withInbox(async () => {
    const abs = joinPath(await requireVaultRoot(), inboxPath);
    const existing = (await writeInboxIfMissing(fs, abs)) ? inboxTemplate : await fs.readTextFile(abs);
    // A capture never glues onto the student's own last line.
    const lead = existing === '' || /[\r\n]$/.test(existing) ? '' : '\n';
    await fs.writeTextFile(abs, `${lead}- ${stamp} ${line}\n`, { append: true });
  });
  invalidateNotesIndex();
  return { path: inboxPath };
}
