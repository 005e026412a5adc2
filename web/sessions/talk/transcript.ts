// A finished call kept as a note beside the week's lecture notes. The note's date is the
// student's own calendar day, the same day its file name carries.
import { isDesktopApp } from '../../bridge/ipc';
import { joinPath, noteExists, writeNote } from '../../notes';
import { sessionStore } from '../sessionStore';
import { weekLabel } from '../sessionRecord';
import { verdictText, type TurnCard, type Verdict } from './turnTags';

export interface Turn {
  who: 'vessa' | 'you';
  text: string;
  at: number;
  verdict?: Verdict;
  card?: TurnCard;
}

const two = (n: number) => String(n).padStart(2, '0');

export function localDate(time: number): string {
  const d = new Date(time);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export function talkFileName(time: number): string {
  const d = new Date(time);
  return `talk-${localDate(time)}-${two(d.getHours())}${two(d.getMinutes())}.md`;
}

export function talkTranscriptNote(
  unit: string,
  week: number,
  mode: string,
  turns: readonly Turn[],
  time: number,
): string {
  const date = localDate(time);
  const lines = [
    '---',
    `unit: ${unit}`,
    `week: ${week}`,
    'kind: talk',
    `mode: ${mode}`,
    `date: ${date}`,
    'generated_by: lumora-ai',
    '---',
    '',
    `# Talk with Vessa: ${mode}, ${date}`,
    '',
  ];
  for (const turn of turns) {
    const judged = turn.verdict ? ` _(${verdictText(turn.verdict)})_` : '';
    lines.push(`${turn.who === 'vessa' ? '**Vessa**' : '**You**'}${judged}: ${turn.text}`, '');
  }
  return lines.join('\n');
}

export interface TranscriptDeps {
  desktop: () => boolean;
  lectureFolder: (unit: string, week: number) => string | null;
  exists: (path: string) => Promise<boolean>;
  write: (path: string, text: string) => Promise<{ path: string }>;
}

const appDeps: TranscriptDeps = {
  desktop: isDesktopApp,
  lectureFolder: (unit, week) => sessionStore().get(unit, 'lecture', week)?.sessionPath ?? null,
  exists: noteExists,
  write: writeNote,
};

/** Writes the note into the week's lecture folder; answers its path, or null outside the app. */
export async function saveTalkTranscript(
  unit: string,
  week: number,
  text: string,
  time: number,
  deps: TranscriptDeps = appDeps,
): Promise<string | null> {
  if (!deps.desktop()) return null;
  const folder = deps.lectureFolder(unit, week) ?? joinPath(joinPath(unit, 'Lectures'), weekLabel(week));
  const name = talkFileName(time);
  // Two calls ended in the same minute keep both notes.
  let path = joinPath(folder, name);
  for (let n = 2; (await deps.exists(path)) && n < 100; n++) {
    path = joinPath(folder, name.replace(/\.md$/, ` ${n}.md`));
  }
  return (await deps.write(path, text)).path;
}

/** "Kept in" the last three parts of the path. */
export const keptInText = (path: string) => `Kept in ${path.split('/').slice(-3).join('/')}`;
