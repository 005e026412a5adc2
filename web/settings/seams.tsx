// What the Settings page shows from other areas: the section bodies they own, the updater and
// the study data. Each is filled where that area is built; until then a slot stays empty and
// its section shows only its header.
import { createContext, useContext, type ComponentType } from 'react';
import type { UnitColour } from '../ui/units';
import type { TimetableEvent } from '../study/timetable/ics';
import type { UpdaterPieces } from '../updates/updaterPieces';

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

export interface SettingsSeams {
  /** The Connections section's connections (not flat on this page). */
  ConnectionsBody: ComponentType<{ flat?: boolean }> | null;
  /** The AI connection's row, with the AI panel it opens. */
  AiConnection: ComponentType<{ flat?: boolean }> | null;
  /** The AI connection's state: attention after a rejected key check, connected with a key. */
  useAiTone: () => 'connected' | 'attention' | 'off';
  AiPage: ComponentType | null;
  MemorySettings: ComponentType | null;
  VoicePanel: ComponentType | null;
  PrivacyPage: ComponentType | null;
  HelpPage: ComponentType | null;
  updater: UpdaterPieces | null;
  /** A hook giving the study data, or nothing while no study data exists in the page. */
  useStudyView: () => StudyView | null;
}

const noStudyView = () => null;
const noAiTone = () => 'off' as const;

export const settingsSeams: SettingsSeams = {
  ConnectionsBody: null,
  AiConnection: null,
  useAiTone: noAiTone,
  AiPage: null,
  MemorySettings: null,
  VoicePanel: null,
  PrivacyPage: null,
  HelpPage: null,
  updater: null,
  useStudyView: noStudyView,
};

export const SettingsSeamsContext = createContext<SettingsSeams>(settingsSeams);

export function useSettingsSeams(): SettingsSeams {
  return useContext(SettingsSeamsContext);
}
