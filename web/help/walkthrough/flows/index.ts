import type { WalkthroughFlow } from '../timeline';
import { canvasToken } from './canvasToken';
import { claudeKey } from './claudeKey';
import { notesFolder } from './notesFolder';
import { timetable } from './timetable';

/** The films by id; the player resolves an unknown id to the token film. */
export const walkthroughFlows: Readonly<Record<string, WalkthroughFlow>> = {
  'notes-folder': notesFolder,
  'canvas-token': canvasToken,
  'claude-key': claudeKey,
  'timetable-ics': timetable,
};
