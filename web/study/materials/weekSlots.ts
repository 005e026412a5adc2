// The platform's modules of a unit sorted into the thirteen teaching weeks.
import type { CourseModule, ModuleItem, ModuleTree } from './materials';

export interface WeekSlot {
  week: number;
  modules: string[];
  files: number;
}

/** A module item that is a file of the platform. */
export const isFileItem = (item: Pick<ModuleItem, 'type'>) => item.type === 'File';

/** Thirteen slots; each module placed in a week adds its name and its file items there. */
export function weekSlots(tree: Pick<ModuleTree, 'modules'> | null | undefined): WeekSlot[] {
  const slots = Array.from({ length: 13 }, (_, i) => ({ week: i + 1, modules: [] as string[], files: 0 }));
  for (const m of (tree?.modules ?? []) as CourseModule[]) {
    if (m.week === null || !Number.isInteger(m.week) || m.week < 1 || m.week > 13) continue;
    const slot = slots[m.week - 1]!;
    slot.modules.push(m.name);
    slot.files += m.items.filter(isFileItem).length;
  }
  return slots;
}

export const weeksWithModules = (slots: readonly WeekSlot[]) =>
  slots.filter((s) => s.modules.length > 0).map((s) => s.week);
