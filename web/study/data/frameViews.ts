// What the frame and Settings read of the study data, each a hook over the study data's provider.
import type { FrameStudyData } from '../../shell/contracts/studyData';
import type { StudyView } from '../../shell/contracts/settings';
import { useSlot } from '../../shell/registry';
import { useZaz, useZazOptional, type ZazValue } from './ZazProvider';

/** The part of the study data both the frame and Settings read. */
const commonView = (zaz: ZazValue) => ({
  today: zaz.today,
  units: zaz.units,
  assessments: zaz.assessments,
  timetable: zaz.timetable,
  unitTone: (code: string) => zaz.unitTone[code] ?? null,
});

export function useFrameStudyData(): FrameStudyData {
  const zaz = useZaz();
  return {
    ...commonView(zaz),
    toastMessage: zaz.toastMessage,
    live: { state: zaz.live.state, me: zaz.live.me },
  };
}

const noCards = () => null;

/** What Settings and the widget file read of the study data; nothing outside its provider. */
export function useSettingsStudyView(): StudyView | null {
  const zaz = useZazOptional();
  const cards = (useSlot('useCardsDue') ?? noCards)();
  if (!zaz) return null;
  return {
    ...commonView(zaz),
    canvasState: zaz.live.state,
    timetableError: zaz.live.timetableError,
    vault: zaz.live.vault ? { name: zaz.live.vault.name } : null,
    cardsDue: cards?.due ?? 0,
  };
}
