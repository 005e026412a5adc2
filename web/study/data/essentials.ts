// The three essentials of a study view (the learning platform, the timetable and the notes
// folder) and the tone of each.
import type { StudyView } from '../../shell/contracts/settings';
import type { ConnectionTone } from '../../ui/status';

/** The learning platform's tone from its live state. */
export function canvasTone(state: StudyView['canvasState'] | undefined): ConnectionTone {
  if (!state || state === 'empty') return 'off';
  return state === 'error' ? 'attention' : 'connected';
}

export const essentialNames = ['Deadlines', 'Timetable', 'Notes folder'] as const;

/** The three essentials of a study view: the learning platform, the timetable and the notes folder. */
export function essentialStatuses(view: StudyView | null): ConnectionTone[] {
  if (!view) return ['off', 'off', 'off'];
  const timetable: ConnectionTone = view.timetableError ? 'attention' : view.timetable ? 'connected' : 'off';
  return [canvasTone(view.canvasState), timetable, view.vault ? 'connected' : 'off'];
}
