// What Settings shows from other areas: the section bodies they own, the study data as Settings
// reads it, the AI connection's state and the updater. A section whose body is absent shows only
// its header.
import type { ComponentType } from 'react';
import type { UnitColour } from '../../ui/units';
import type { TimetableEvent } from '../../study/timetable/ics';
import type { UpdaterSlot } from './updater';

/** The slice of the study data that the settings read. */
export interface StudyView {
  today: Date;
  units: readonly { code: string }[];
  assessments: readonly {
    id: string;
    unit: string;
    name: string;
    due?: string | null;
    status: string;
    weight?: number | null;
  }[];
  timetable: { events: readonly TimetableEvent[] } | null;
  unitTone: (code: string) => UnitColour | null | undefined;
  /** The live state of the learning platform: `empty` when it is not connected. */
  canvasState: 'syncing' | 'empty' | 'live' | 'error';
  timetableError: unknown;
  /** The notes folder, when one is set. */
  vault: { name: string } | null;
  /** Flashcards due today. */
  cardsDue: number;
}

/** The section bodies of the Settings page that other areas own, one area each. */
export interface SettingsSections {
  /** The Connections section's connections (not flat on this page). */
  connections?: ComponentType<{ flat?: boolean }>;
  /** The AI connection's row, with the AI panel it opens; `primary` when it is the first to need the student. */
  aiConnection?: ComponentType<{ flat?: boolean; primary?: boolean }>;
  ai?: ComponentType;
  /** The theme and atmosphere rows of General. */
  appearance?: ComponentType;
  /** The Updates card of General, in the desktop app. */
  updates?: ComponentType;
  memory?: ComponentType;
  voice?: ComponentType;
  privacy?: ComponentType;
  help?: ComponentType;
}

export interface SettingsSlots {
  /** The AI connection's state: attention after a rejected key check, connected with a key. */
  useAiTone?: () => 'connected' | 'attention' | 'off';
  /** Whether the active AI key's last check could not reach its provider. */
  useAiKeyUnchecked?: () => boolean;
  updater?: UpdaterSlot;
  /** The study data as Settings and the widget file read it, or null outside its provider. */
  useSettingsStudyView?: () => StudyView | null;
}
