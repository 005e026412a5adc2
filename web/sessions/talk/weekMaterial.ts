// The student's own material of one unit week, for the spoken modes: the class sessions' text,
// then the week's notes that say something the sessions do not already.
import { isDesktopApp } from '../../bridge/ipc';
import { readUnitWeekNotes, type UnitWeekNote } from '../../revision/sets';
import { sessionStore } from '../sessionStore';
import type { StudySession } from '../sessionRecord';
import { talkNotesChars } from './calls';

export interface WeekMaterialDeps {
  session: (unit: string, kind: 'lecture' | 'tutorial', week: number) => StudySession | null;
  desktop: () => boolean;
  weekNotes: (unit: string) => Promise<UnitWeekNote[]>;
}

const appDeps: WeekMaterialDeps = {
  session: (unit, kind, week) => sessionStore().get(unit, kind, week),
  desktop: isDesktopApp,
  weekNotes: readUnitWeekNotes,
};

export async function weekMaterial(
  unit: string,
  week: number,
  deps: WeekMaterialDeps = appDeps,
): Promise<string> {
  const pieces: string[] = [];
  const add = (label: string, text: string | undefined) => {
    if (text && text.trim()) pieces.push(`${label}\n${text.trim()}`);
  };
  const lecture = deps.session(unit, 'lecture', week);
  const tutorial = deps.session(unit, 'tutorial', week);
  add('Lecture notes:', lecture?.notes);
  add('Lecture transcript:', lecture?.transcript);
  add('Tutorial attempt:', tutorial?.attempt);
  if (deps.desktop()) {
    let notes: UnitWeekNote[] = [];
    try {
      notes = (await deps.weekNotes(unit)).filter((n) => n.week === week);
    } catch {
      notes = [];
    }
    for (const note of notes) {
      const head = note.text.trim().slice(0, 200);
      if (!head || pieces.some((p) => p.includes(head))) continue;
      pieces.push(`${note.name}:\n${note.text.trim()}`);
    }
  }
  return pieces.join('\n\n').slice(0, talkNotesChars);
}
