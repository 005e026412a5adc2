// What dictation, recordings and the class on now lend the frame: the recording pill, the class
// auto-start, and the class rules the sidebar and the redirects use.
import type { ComponentType, ReactNode } from 'react';
import type { Talk } from '../../sessions/talk/hooks';
import type { AnswerSource } from '../../sessions/talk/talkLoop';
import type { TimetableEvent } from '../../study/timetable/ics';
import type { SessionStream } from '../paths';
import type { ClassItem, FrameAssessment } from './studyData';

export interface ClassNow {
  unit: string;
  stream: SessionStream;
  title: string;
  start: Date;
  end: Date;
}

export type NextUp =
  | { kind: 'assessment'; title: string; at: Date; overdue: boolean }
  | { kind: 'class'; title: string; at: Date; unit: string };

/** A recording note as the notes library lists it. */
export interface RecordingNoteFacts {
  title: string;
  summary: string;
  lines: { at: number; text: string }[];
  started: string | null;
  date: string | null;
  unit: string | null;
  week: number | null;
  kind: 'lecture' | 'tutorial' | 'meeting' | 'other';
  /** The recording id while its audio is kept, else null. */
  recording: string | null;
  durationS: number | null;
}

/** The recorder as the companion mirrors it and drives it from the popover. */
export interface RecorderView {
  status: 'idle' | 'starting' | 'recording' | 'stopping';
  title: string;
  unit: string | null;
  kind: 'lecture' | 'tutorial' | 'meeting' | 'other';
  startedAt: number | null;
  saved: { where: string; at: number } | null;
  error: string | null;
  start: () => Promise<void>;
  stop: () => Promise<void>;
}

export type { AnswerSource, Talk };

/** A dictation session's recognised text: one segment, whose text may be replaced as it improves. */
export interface DictatedSegment {
  id: string;
  text: string;
}

/** On-device dictation, as a text box outside the sessions uses it. */
export interface DictationService {
  /** `available`, `permission_undetermined`, `permission_denied`, `on_device_unavailable`, `restricted` or `not_supported`. */
  availability: () => Promise<string>;
  /** Fails with an error whose message is a sentence for the student. */
  start: (options: {
    locale: string;
    onSegment: (segment: DictatedSegment) => void;
    onError: (code: string) => void;
  }) => Promise<{ stop: () => Promise<void> }>;
  /** The sentence while a recording or another feature holds the microphone, else null. */
  busyText: () => string | null;
}

/** What a page that hosts a class's workspace hands it. */
export interface SessionWorkspaceProps {
  unit: string;
  week: number;
  stream: SessionStream;
  /** A navigation row of the host's, above the workspace's heading. */
  nav?: ReactNode;
  /** A row of the host's above the document column. */
  stageHead?: ReactNode;
  /** Content in place of the lecture's document column. */
  stage?: ReactNode;
}

export interface SessionsSlots {
  /** Dictation for text boxes elsewhere; without it they offer none. */
  dictation?: DictationService;
  /** The recorder's state and its start and stop, for a host outside the sessions' pages. */
  useRecorderView?: () => RecorderView;
  /** The hands-free conversation over a host's answers, its button and its stage (with a visual from the host beside it). */
  useTalk?: (source: AnswerSource) => Talk;
  TalkButton?: ComponentType<{ talk: Talk; recording?: boolean }>;
  TalkStage?: ComponentType<{ talk: Talk; compact?: boolean; visual?: ReactNode; onOpen?: () => void }>;
  RecordingPill?: ComponentType;
  ClassAutoStart?: ComponentType;
  classOnNow?: (now: Date, items: readonly ClassItem[]) => ClassNow | null;
  currentClassInUnits?: (
    now: Date,
    items: readonly ClassItem[],
    codes: readonly string[],
  ) => { klass: ClassNow; week: number } | null;
  claimClassAutoStart?: (klass: ClassNow) => boolean;
  classNotesLink?: (klass: ClassNow, now: Date) => string;
  nextUpByUnit?: (
    now: Date,
    codes: readonly string[],
    assessments: readonly FrameAssessment[],
    events: readonly TimetableEvent[] | null,
  ) => Map<string, NextUp | null>;
  sessionStreamOfTitle?: (title: string) => SessionStream | null | undefined;
  /** Whether a lecture or tutorial session of that unit and week is in the session store. */
  sessionExists?: (unit: string, stream: SessionStream, week: number) => boolean;
  /** The line about a unit week's slides and notes, shown under a class in Next up. */
  WeekStatusLine?: ComponentType<{ unit: string; week: number; stream: SessionStream }>;
  /** Starts capturing the class now on; the button shows only when this is there. */
  startCapture?: (unit: string, stream: SessionStream) => void;
  /** Reads a note's text as a recording note, or null when it is not one. */
  readRecordingNote?: (text: string) => RecordingNoteFacts | null;
  /** The recording note still being written or summarised, with the sentence that holds changes off. */
  useRecordingNoteBusy?: () => { path: string; text: string } | null;
  /** Asked right before a note is renamed or deleted: the sentence while that note is still being written. */
  recordingNoteBusyMessage?: (path: string) => string | null;
  /** The body of a recording note on the note page: player, summary and transcript. */
  RecordingView?: ComponentType<{ content: string }>;
  /** Deletes a recording's audio. */
  deleteRecordingAudio?: (id: string) => Promise<void>;
  /** The lecture or tutorial workspace of one unit week. */
  SessionWorkspace?: ComponentType<SessionWorkspaceProps>;
  /** The spoken study modes of a unit week, opening on the given one. */
  TalkPanel?: ComponentType<{ unit: string; week: number; initial?: 'memorise' }>;
  /** Why a page opened by itself for a class on now, with the way back; nothing otherwise. */
  AutoStartNotice?: ComponentType<{ unit: string }>;
}
