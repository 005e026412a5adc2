import { lazyPage, lazyPart, type AreaDescriptor } from '../shell/features';
import type { SessionsSlots } from '../shell/contracts/sessions';
import {
  claimClassAutoStart,
  classNotesLink,
  classOnNow,
  currentClassInUnits,
  sessionStreamOfTitle,
} from './classNow';
import { nextUpByUnit } from './nextUp';
import { ClassAutoStart } from './ClassAutoStart';
import { recordingNoteBusyMessage, startCapture, useRecorderView, useRecordingNoteBusy } from './recorder';
import { recordingNoteFacts } from './recordingNote';
import { recordingDelete } from './recordings';
import { RecordingView } from './RecordingView';
import { RecorderHost } from './RecorderHost';
import { RecordingPill } from './RecordingPill';
import { sessionHasWork } from './sessionRecord';
import { sessionStore } from './sessionStore';
import { WeekStatusLine } from './WeekStatusLine';
import { micBusyText, speechAvailability, startDictation } from './dictation';

// Drawn only on the Study page, so their code loads with it rather than before the first screen;
// the talk pane opens beside a page already drawn, so it alone waits for its code.
const SessionWorkspace: SessionsSlots['SessionWorkspace'] = lazyPage(() =>
  import('./SessionWorkspace').then((m) => m.SessionWorkspace),
);
const TalkPanel: SessionsSlots['TalkPanel'] = lazyPart(() =>
  import('./talk/TalkPanel').then((m) => m.TalkPanel),
);

/**
 * The study sessions, dictation and recordings: the workspace of one lecture or tutorial, the
 * recording pill of the top bar, the host that connects the recorder to the study data and the
 * quit handshake, the class-on-now rules, and what other pages ask of the session store.
 */
export const sessionsFeature: AreaDescriptor = {
  id: 'sessions',
  background: [RecorderHost],
  frameBackground: [ClassAutoStart],
  slots: {
    useRecorderView: () => useRecorderView(),
    RecordingPill,
    ClassAutoStart,
    classOnNow,
    currentClassInUnits: (now, items, codes) => currentClassInUnits(now, items, codes),
    claimClassAutoStart,
    classNotesLink,
    nextUpByUnit,
    sessionStreamOfTitle,
    sessionExists: (unit, stream, week) =>
      sessionHasWork(sessionStore().get(unit.toUpperCase(), stream, week)),
    WeekStatusLine,
    startCapture: (unit, stream) => void startCapture(unit, stream),
    readRecordingNote: recordingNoteFacts,
    useRecordingNoteBusy,
    recordingNoteBusyMessage: (path) => recordingNoteBusyMessage(path),
    RecordingView,
    deleteRecordingAudio: recordingDelete,
    dictation: {
      availability: speechAvailability,
      start: ({ locale, onSegment, onError }) => startDictation({ locale, onSegment, onError }),
      busyText: () => micBusyText('other'),
    },
    SessionWorkspace,
    TalkPanel,
  },
};
