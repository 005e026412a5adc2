// The line the student sees while a turn runs, from the turn's events.
import type { AgentEvent } from './loop';
import type { AgentMode } from './mode';

export type PendingState = 'composing' | 'working' | 'searching';

export interface Progress {
  state: PendingState;
  label: string;
}

export const gettingReady: Progress = { state: 'composing', label: 'Getting it ready…' };

const offering: Progress = { state: 'composing', label: 'Working out what to offer…' };
const searching = (label: string): Progress => ({ state: 'searching', label });

const toolProgress: Record<string, Progress> = {
  list_units: searching('Looking at your units…'),
  list_assessments: searching('Checking your assessments…'),
  get_assessment_details: searching('Reading the assignment brief…'),
  get_announcements: searching('Reading Canvas announcements…'),
  list_modules: searching('Looking through unit modules…'),
  search_notes: searching('Searching your notes…'),
  read_note: searching('Reading your notes…'),
  // The project folder is in the notes folder, not on Canvas.
  list_project_files: searching('Looking through the project folder…'),
  read_project_file: searching('Reading a file in the project folder…'),
  propose_assignment_session: offering,
  propose_notes_session: offering,
  propose_file_note: offering,
  propose_study_block: offering,
  propose_visual: offering,
  create_artifact: { state: 'composing', label: 'Making it…' },
  update_artifact: { state: 'composing', label: 'Making a new version…' },
};

export const toolProgressOf = (name: string): Progress => toolProgress[name] ?? searching('Checking Canvas…');

/** The pending line after an event, or the current one when the event does not change it. */
export function progressAfter(event: AgentEvent | 'sent', mode: AgentMode, current: Progress): Progress {
  const thinking: Progress = {
    state: 'composing',
    label: mode === 'deep' ? 'Thinking it through…' : 'Thinking…',
  };
  if (event === 'sent') return thinking;
  switch (event.type) {
    case 'phase':
      return event.phase === 'thinking' ? thinking : { state: 'working', label: 'Writing your answer…' };
    case 'thinking':
      return { state: 'composing', label: 'Thinking it through…' };
    case 'text':
      return { state: 'working', label: 'Writing…' };
    case 'tool':
      return toolProgressOf(event.name);
    default:
      return current;
  }
}
