import { describe, expect, it } from 'vitest';
import type { ModuleTree } from './materials';
import { weekSlots, weeksWithModules } from './weekSlots';

describe('week slots', () => {
  const item = (type: string) => ({ type }) as ModuleTree['modules'][number]['items'][number];
  const mod = (name: string, week: number | null, types: string[]) =>
    ({
      id: name,
      name,
      position: 0,
      week,
      itemCount: types.length,
      items: types.map(item),
    }) as ModuleTree['modules'][number];

  it('groups module names and file items by week, leaving out modules in no week', () => {
    const slots = weekSlots({
      modules: [
        mod('Intro', 1, ['File', 'Page']),
        mod('Week 1 lab', 1, ['File', 'File']),
        mod('Extras', null, ['File']),
        mod('Week 14', 14, ['File']),
        mod('Week 3', 3, ['Page']),
      ],
    });
    expect(slots).toHaveLength(13);
    expect(slots[0]).toEqual({ week: 1, modules: ['Intro', 'Week 1 lab'], files: 3 });
    expect(slots[2]).toEqual({ week: 3, modules: ['Week 3'], files: 0 });
    expect(weeksWithModules(slots)).toEqual([1, 3]);
    expect(weekSlots(null).every((s) => s.modules.length === 0)).toBe(true);
  });
});
