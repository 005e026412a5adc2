// What dictation, recordings and the class on now lend the frame: the recording pill, the class
// auto-start, and the class rules the sidebar and the redirects use.
import type { ComponentType, ReactNode } from 'react';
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
