// The open tabs of the main window and the operations on them, as plain functions of the record.
import { redirectLegacyPath } from '../paths';

export interface Tab {
  id: string;
  path: string;
}

export interface TabsRecord {
  tabs: Tab[];
  activeId: string;
}

export const tabsKey = 'lumora-tabs';

/** "tab:" with the time in base 36 and five base-36 characters of a random fraction. */
export function newTabId(now: number = Date.now(), random: number = Math.random()): string {
  return `tab:${now.toString(36)}${random.toString(36).slice(2, 7).padEnd(5, '0')}`;
}

/** The stored record, cleaned; null when nothing usable is stored. */
export function parseTabs(raw: string | null): TabsRecord | null {
  if (!raw) return null;
  let data: unknown;
  try {
    data = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!data || typeof data !== 'object') return null;
  const { tabs, activeId } = data as { tabs?: unknown; activeId?: unknown };
  if (!Array.isArray(tabs) || tabs.length === 0) return null;
  const kept: Tab[] = [];
  for (const t of tabs) {
    if (!t || typeof t !== 'object') continue;
    const { id, path } = t as { id?: unknown; path?: unknown };
    if (typeof id === 'string' && typeof path === 'string') kept.push({ id, path: redirectLegacyPath(path) });
  }
  if (kept.length === 0) return null;
  const active = kept.some((t) => t.id === activeId) ? (activeId as string) : kept[0].id;
  return { tabs: kept, activeId: active };
}

export function singleTab(path: string, id: string = newTabId()): TabsRecord {
  return { tabs: [{ id, path }], activeId: id };
}

export function activeTab(record: TabsRecord): Tab | undefined {
  return record.tabs.find((t) => t.id === record.activeId);
}

/** The active tab follows the window's location. */
export function followLocation(record: TabsRecord, path: string): TabsRecord {
  const active = activeTab(record);
  if (!active || active.path === path) return record;
  return { ...record, tabs: record.tabs.map((t) => (t === active ? { ...t, path } : t)) };
}

/** A new tab right after the active one (at the end when none is active). */
export function openTab(
  record: TabsRecord,
  path: string,
  background: boolean,
  id: string = newTabId(),
): TabsRecord {
  const at = record.tabs.findIndex((t) => t.id === record.activeId);
  const tabs = [...record.tabs];
  tabs.splice(at < 0 ? tabs.length : at + 1, 0, { id, path });
  return { tabs, activeId: background ? record.activeId : id };
}

export function closeTab(record: TabsRecord, id: string): TabsRecord {
  const at = record.tabs.findIndex((t) => t.id === id);
  if (record.tabs.length <= 1 || at < 0) return record;
  const tabs = record.tabs.filter((t) => t.id !== id);
  if (record.activeId !== id) return { ...record, tabs };
  return { tabs, activeId: tabs[Math.min(at, tabs.length - 1)].id };
}

export function selectTab(record: TabsRecord, id: string): TabsRecord {
  if (id === record.activeId || !record.tabs.some((t) => t.id === id)) return record;
  return { ...record, activeId: id };
}

export function moveTab(record: TabsRecord, id: string, index: number): TabsRecord {
  const from = record.tabs.findIndex((t) => t.id === id);
  if (from < 0) return record;
  const to = Math.max(0, Math.min(record.tabs.length - 1, Math.round(index)));
  if (to === from) return record;
  const tabs = [...record.tabs];
  const [tab] = tabs.splice(from, 1);
  tabs.splice(to, 0, tab);
  return { ...record, tabs };
}
