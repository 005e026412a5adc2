// What the study data and the areas built on it lend the frame: what the frame reads of the data,
// the notifications bell and the connection summary.
import type { ComponentType } from 'react';
import type { AssistantSlots } from './assistant';
import type { NotesSlots } from './notes';
import type { TimetableEvent } from '../../study/timetable/ics';
import type { UnitColour } from '../../ui/units';

export interface FrameUnit {
  code: string;
  name: string;
  score?: number | null;
}

export interface FrameAssessment {
  id: string;
  unit: string;
  name: string;
  due?: Date | string | number | null;
  status?: string;
}

export type LiveStateName = 'syncing' | 'empty' | 'live' | 'error';

export interface FrameStudyData {
  today: Date;
  units: readonly FrameUnit[];
  assessments: readonly FrameAssessment[];
  timetable: { events: readonly TimetableEvent[] } | null | undefined;
  unitTone: (code: string) => UnitColour | null | undefined;
  toastMessage?: string | null;
  live: { state: LiveStateName; me?: { name: string } | null };
}

export interface ClassItem {
  /** The timetable's key of the class. */
  key?: string;
  start: Date;
  end: Date;
  title: string;
  unit?: string | null;
  where?: string | null;
}

export type HealthStatus = 'attention' | 'syncing' | 'connected' | 'off';

export interface ConnectionsHealth {
  text: string;
  status: HealthStatus;
  needs: readonly string[];
}

export interface StudyDataSlots {
  useStudyData?: () => FrameStudyData;
  NotificationsBell?: ComponentType<{ now: Date }>;
  /** The connection summary of the live state, the feed's error and the AI key check. */
  useConnectionsHealth?: (now: Date) => ConnectionsHealth;
  needsAttentionText?: (names: readonly string[]) => string | null | undefined;
  classItemsOn?: (
    date: Date,
    layers: Record<string, boolean>,
    events: readonly TimetableEvent[] | null,
  ) => ClassItem[];
  /** The label of an assessment's kind ("Exam", "Quiz" …). */
  assessmentKindLabel?: (assessment: FrameAssessment) => string;
}

/** What the study data takes from the notes folder and the providers, when those areas are built. */
export type StudyServices = Pick<NotesSlots, 'notesSummary'> & Pick<AssistantSlots, 'providerDefaultModels'>;
