import type { AreaDescriptor } from '../shell/features';
import {
  claimClassAutoStart,
  classNotesLink,
  classOnNow,
  currentClassInUnits,
  sessionStreamOfTitle,
} from './classNow';
import { nextUpByUnit } from './nextUp';
import { RecorderHost } from './RecorderHost';
import { RecordingPill } from './RecordingPill';

/**
 * Dictation and recordings: the recording pill of the top bar, the host that connects the
 * recorder to the study data and the quit handshake, and the class-on-now rules.
 */
export const sessionsFeature: AreaDescriptor = {
  id: 'sessions',
  background: [RecorderHost],
  slots: {
    RecordingPill,
    classOnNow,
    currentClassInUnits: (now, items, codes) => currentClassInUnits(now, items, codes),
    claimClassAutoStart,
    classNotesLink,
    nextUpByUnit,
    sessionStreamOfTitle,
  },
};
