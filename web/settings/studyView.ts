// The study data as Settings reads it, through the study data's slot; nothing while it is absent.
import type { StudyView } from '../shell/contracts/settings';
import { useSlot } from '../shell/registry';

export type { StudyView };

const noStudyView = () => null;

export function useSettingsStudyView(): StudyView | null {
  return (useSlot('useSettingsStudyView') ?? noStudyView)();
}
