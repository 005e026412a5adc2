// The log of each use of AI on an assessment: a line per use in the workspace's ai-use.md, or a
// JSON file in the app's own folder when there is no workspace or the notes folder cannot be
// written. Nothing is written while incognito is on; the session only counts those uses, so the
// statement can say that some are missing.
import { isDesktopApp } from '../../bridge';
import * as fs from '../../bridge/fs';
import { VaultError } from '../../notes/errors';
import { readVaultText, writeVaultText } from '../../notes/vaultFiles';
import { monthShort } from '../../study/terms/dates';
import { isIncognito } from '../chats/incognito';
import { aiToolPublishers, modelDisplayName, providerOfUse, type ProviderId } from '../providers';

export interface AiUseEntry {
  /** ISO time. */
  when: string;
  tool: string;
  model: string;
  publisher: string;
  url: string;
  /** Only when not Anthropic. */
  provider?: ProviderId;
  purpose: string;
  excerpt?: string;
}

export interface AiUseAssessment {
  id: string;
  name?: string | null;
  workspaceDir?: string | null;
}

export interface AiUseInput {
  model?: string | null;
  purpose?: string | null;
  excerpt?: string | null;
  provider?: string | null;
  when?: string | Date | null;
}

export interface LoggedUse {
  entry: AiUseEntry;
  /** Off the record: incognito was on, so nothing was written. */
  where: 'vault' | 'app-data' | 'off-record';
  path: string | null;
}

export const noPurposeText = 'Say what the AI was used for';
export const noModelText = 'Say which model was used';

/** Control characters made spaces, white space collapsed, cut to `max` with "…". */
export function cleanLogText(value: unknown, max: number): string {
  const flat = String(value ?? '')
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return flat.length > max ? `${flat.slice(0, max - 1)}…` : flat;
}

function isoOf(when: AiUseInput['when']): string {
  const t = when instanceof Date ? when.getTime() : typeof when === 'string' ? Date.parse(when) : NaN;
  return new Date(Number.isFinite(t) ? t : Date.now()).toISOString();
}

/** The entry as the log keeps it; fails with a sentence when the purpose or the model is missing. */
export function cleanEntry(input: AiUseInput): AiUseEntry {
  const purpose = cleanLogText(input.purpose, 300);
  if (!purpose) throw new Error(noPurposeText);
  const model = cleanLogText(input.model, 80);
  if (!model) throw new Error(noModelText);
  const provider = providerOfUse({ provider: input.provider, model });
  const tool = aiToolPublishers[provider];
  const excerpt = cleanLogText(input.excerpt, 600);
  return {
    when: isoOf(input.when),
    tool: tool.name,
    model,
    publisher: tool.publisher,
    url: tool.url,
    ...(provider === 'anthropic' ? {} : { provider }),
    purpose,
    ...(excerpt ? { excerpt } : {}),
  };
}

const sydneyParts = new Intl.DateTimeFormat('en-AU', {
  timeZone: 'Australia/Sydney',
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});

/** "7 Mar 2025" and "14:05", as the notes folder dates things (Sydney time). */
export function noteDateTime(iso: string): { date: string; time: string } {
  const p: Record<string, string> = {};
  for (const part of sydneyParts.formatToParts(new Date(iso))) p[part.type] = part.value;
  return {
    date: `${Number(p.day)} ${monthShort[Number(p.month) - 1]} ${p.year}`,
    time: `${p.hour}:${p.minute}`,
  };
}

export const aiUseNoteName = 'ai-use.md';

export function aiUseNoteHead(name?: string | null): string {
  const title = cleanLogText(name, 120);
  return [
    '---',
    'tags: [lumora, ai-use]',
    '---',
    `# AI use${title ? `: ${title}` : ''}`,
    '',
    'Lumora adds a line here each time AI helps with this assessment. Your AI acknowledgement is written from these lines.',
    '',
  ].join('\n');
}

const commentSafe = (text: string) => text.split('<!--').join('&lt;!--');

/** The entry's line (and excerpt line) of ai-use.md, with the entry itself in a comment. */
export function aiUseLine(entry: AiUseEntry): string {
  const { date, time } = noteDateTime(entry.when);
  const json = JSON.stringify(entry).split('-->').join('--\\u003e');
  let line = `- ${date}, ${time}. ${modelDisplayName(entry.model)}. ${commentSafe(entry.purpose)}. <!-- lumora-ai-use ${json} -->`;
  if (entry.excerpt) line += `\n  > ${commentSafe(entry.excerpt)}`;
  return line;
}

function entryOf(raw: unknown): AiUseEntry | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  if (typeof r.when !== 'string' || typeof r.model !== 'string' || typeof r.purpose !== 'string') return null;
  try {
    return cleanEntry({
      when: r.when,
      model: r.model,
      purpose: r.purpose,
      provider: typeof r.provider === 'string' ? r.provider : null,
      excerpt: typeof r.excerpt === 'string' ? r.excerpt : null,
    });
  } catch {
    return null;
  }
}

/** The entries held in a note's comments; broken ones are skipped. */
export function entriesOfNote(text: string): AiUseEntry[] {
  const out: AiUseEntry[] = [];
  for (const m of text.matchAll(/<!-- lumora-ai-use (.*?) -->/g)) {
    try {
      const e = entryOf(JSON.parse(m[1]));
      if (e) out.push(e);
    } catch {
      // A hand-edited comment that no longer parses is not a use.
    }
  }
  return out;
}

/** The app-data file of an assessment: `ai-use/<id>.json`. */
export function appDataLogFile(id: string): string {
  const safe = id.replace(/[^A-Za-z0-9_-]/g, '_').slice(0, 120) || 'assessment';
  return `ai-use/${safe}.json`;
}

/** The app's own folder, for logs that have no workspace. */
export interface AppDataFiles {
  read(file: string): Promise<string | null>;
  write(file: string, text: string): Promise<void>;
}

const base = { baseDir: 'AppData' } as const;
const memory = new Map<string, string>();

const bridgeAppData: AppDataFiles = {
  async read(file) {
    if (!isDesktopApp()) return memory.get(file) ?? null;
    return (await fs.exists(file, base)) ? fs.readTextFile(file, base) : null;
  },
  async write(file, text) {
    if (!isDesktopApp()) return void memory.set(file, text);
    if (!(await fs.exists('ai-use', base))) await fs.mkdir('ai-use', { ...base, recursive: true });
    await fs.writeTextFile(file, text, base);
  },
};

let appData: AppDataFiles = bridgeAppData;

/** For tests: where the app-data logs go; null puts back the app's own folder. */
export function setAppDataFiles(files: AppDataFiles | null): void {
  appData = files ?? bridgeAppData;
  memory.clear();
}

function parseAppData(text: string | null): AiUseEntry[] {
  if (!text) return [];
  try {
    const raw = JSON.parse(text) as { entries?: unknown };
    return Array.isArray(raw.entries) ? raw.entries.map(entryOf).filter((e): e is AiUseEntry => !!e) : [];
  } catch {
    return [];
  }
}

// Writes to one file run one after another; a failed write does not stop the next.
const chains = new Map<string, Promise<unknown>>();
function chained<T>(key: string, work: () => Promise<T>): Promise<T> {
  const run = (chains.get(key) ?? Promise.resolve()).then(work, work);
  chains.set(
    key,
    run.catch(() => undefined),
  );
  return run;
}

async function appendToNote(dir: string, name: string | null | undefined, entry: AiUseEntry) {
  const path = `${dir.replace(/\/+$/, '')}/${aiUseNoteName}`;
  return chained(`vault:${path}`, async () => {
    let text = (await readVaultText(path)) ?? '';
    if (!text.trim()) text = `${aiUseNoteHead(name)}\n`;
    else if (!text.endsWith('\n')) text += '\n';
    await writeVaultText(path, `${text}${aiUseLine(entry)}\n`);
    return path;
  });
}

async function appendToAppData(id: string, entry: AiUseEntry) {
  const file = appDataLogFile(id);
  return chained(`app:${file}`, async () => {
    const entries = [...parseAppData(await appData.read(file)), entry];
    await appData.write(file, `${JSON.stringify({ v: 1, assessment: id, entries }, null, 2)}\n`);
    return file;
  });
}

const offRecord = new Map<string, number>();

/** How many uses on this assessment this session went unlogged because incognito was on. */
export function offRecordUses(assessmentId: string): number {
  return offRecord.get(assessmentId) ?? 0;
}

/** For tests: forget the session's unlogged uses. */
export function resetOffRecordUses(): void {
  offRecord.clear();
}

export async function logAiUseEntry(assessment: AiUseAssessment, input: AiUseInput): Promise<LoggedUse> {
  const entry = cleanEntry(input);
  if (isIncognito()) {
    offRecord.set(assessment.id, offRecordUses(assessment.id) + 1);
    return { entry, where: 'off-record', path: null };
  }
  if (assessment.workspaceDir) {
    try {
      return {
        entry,
        where: 'vault',
        path: await appendToNote(assessment.workspaceDir, assessment.name, entry),
      };
    } catch (e) {
      if (!(e instanceof VaultError)) throw e;
    }
  }
  return { entry, where: 'app-data', path: await appendToAppData(assessment.id, entry) };
}

const sameUse = (a: AiUseEntry, b: AiUseEntry) =>
  a.when === b.when &&
  a.model.toLowerCase() === b.model.toLowerCase() &&
  a.purpose.toLowerCase() === b.purpose.toLowerCase();

/** The app-data entries and the note's, without repeats, oldest first. */
export async function readAiUseLog(assessment: AiUseAssessment): Promise<AiUseEntry[]> {
  const fromApp = parseAppData(await appData.read(appDataLogFile(assessment.id)).catch(() => null));
  let fromNote: AiUseEntry[] = [];
  if (assessment.workspaceDir) {
    const text = await readVaultText(`${assessment.workspaceDir.replace(/\/+$/, '')}/${aiUseNoteName}`).catch(
      () => null,
    );
    fromNote = text ? entriesOfNote(text) : [];
  }
  const out: AiUseEntry[] = [];
  for (const e of [...fromApp, ...fromNote]) if (!out.some((o) => sameUse(o, e))) out.push(e);
  return out.sort((a, b) => Date.parse(a.when) - Date.parse(b.when));
}
