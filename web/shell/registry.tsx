// The registry built from a list of areas, and the hooks that read it from the tree. It is made
// once from the feature list and handed down by context: no module fills it while others load.
import { createContext, useContext } from 'react';
import { matchPath } from 'react-router';
import type { AreaDescriptor, FeatureDescriptor, FeatureSlots, SectionName, SlotName } from './features';
import type { SettingsSections } from './contracts/settings';

export const isPage = (area: AreaDescriptor): area is FeatureDescriptor => 'routes' in area;

export interface Registry {
  areas: readonly AreaDescriptor[];
  /** The areas with pages, in list order. */
  pages: readonly FeatureDescriptor[];
  /** Every filled slot, each the one area's contribution. */
  slots: Readonly<FeatureSlots>;
  /** The one area's contribution to a slot, or undefined when no area fills it. */
  slot<K extends SlotName>(name: K): FeatureSlots[K];
  section<K extends SectionName>(name: K): SettingsSections[K];
  /** Whether a page is registered at a link's path (its query and fragment aside). */
  hasPage(to: string): boolean;
}

function collect<T extends object>(
  kind: string,
  areas: readonly AreaDescriptor[],
  of: (a: AreaDescriptor) => T | undefined,
) {
  const found: Partial<T> = {};
  const owner = new Map<keyof T, string>();
  for (const area of areas) {
    const given = of(area) ?? ({} as T);
    for (const key of Object.keys(given) as (keyof T)[]) {
      if (given[key] === undefined) continue;
      const first = owner.get(key);
      if (first !== undefined) {
        throw new Error(`Both ${first} and ${area.id} fill the ${kind} ${String(key)}`);
      }
      owner.set(key, area.id);
      found[key] = given[key];
    }
  }
  return found as T;
}

/** The registry of the given areas; throws when two areas fill one slot or one section. */
export function createRegistry(areas: readonly AreaDescriptor[]): Registry {
  const slots = collect('slot', areas, (a) => a.slots);
  const sections = collect('settings section', areas, (a) => a.settingsSections);
  const pages = areas.filter(isPage);
  const patterns = pages.flatMap((p) => p.routes.map((r) => r.path));
  return {
    areas,
    pages,
    // A registry with no pages at all (a part rendered on its own) knows no routes to refuse.
    hasPage: (to) => {
      if (patterns.length === 0) return true;
      const path = to.split(/[?#]/)[0];
      return patterns.some((pattern) => matchPath({ path: pattern, end: true }, path) !== null);
    },
    slots: Object.freeze(slots),
    slot: (name) => slots[name],
    section: (name) => sections[name],
  };
}

/** Each area's start, once, in list order. */
export function startAreas(registry: Registry): void {
  for (const area of registry.areas) area.start?.(registry.slots);
}

export const RegistryContext = createContext<Registry>(createRegistry([]));

export function useRegistry(): Registry {
  return useContext(RegistryContext);
}

/** The pages of the registry. */
export function useFeatures(): readonly FeatureDescriptor[] {
  return useContext(RegistryContext).pages;
}

/** One slot of the registry; undefined while no area fills it. Stable for the app's lifetime. */
export function useSlot<K extends SlotName>(name: K): FeatureSlots[K] {
  return useContext(RegistryContext).slot(name);
}

/** Every slot of the registry, for a component that reads several. */
export function useSlots(): Readonly<FeatureSlots> {
  return useContext(RegistryContext).slots;
}

export function useSettingsSection<K extends SectionName>(name: K): SettingsSections[K] {
  return useContext(RegistryContext).section(name);
}

/** Whether a page is registered at a path: a link to a page not built is not shown. */
export function useHasPage(): (to: string) => boolean {
  return useContext(RegistryContext).hasPage;
}
