// The Today layout's record and rules: the order and hidden state of the cards and glance tiles,
// read from what was stored (this form or the older one), fitted to the items there are now, and
// changed by moves, hides and resets that each say what they did.

export type LayoutSection = 'cards' | 'tiles';

export interface LayoutEntry {
  id: string;
  hidden: boolean;
}

export interface TodayLayout {
  version: 1;
  cards: LayoutEntry[];
  tiles: LayoutEntry[];
}

export const maxEntries = 64;
export const emptyLayout = (): TodayLayout => ({ version: 1, cards: [], tiles: [] });

/** The built-in cards; a feature's card is `card:<feature id>`. */
export const builtInCards = ['next-up', 'semester', 'due', 'changed'] as const;
export const featureCardId = (featureId: string) => `card:${featureId}`;

/** "tile:<feature id>:<slug of the glance's label>". */
export function tileId(featureId: string, label: string): string {
  const slug = label
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return `tile:${featureId}:${slug || 'item'}`;
}

function entriesOf(list: unknown[]): LayoutEntry[] {
  const seen = new Set<string>();
  const out: LayoutEntry[] = [];
  for (const e of list) {
    if (out.length >= maxEntries) break;
    if (!e || typeof e !== 'object' || Array.isArray(e)) continue;
    const { id, hidden } = e as { id?: unknown; hidden?: unknown };
    if (typeof id !== 'string' || id === '' || seen.has(id)) continue;
    seen.add(id);
    out.push({ id, hidden: hidden === true });
  }
  return out;
}

/**
 * The layout of a stored value (text or object). Besides this record, the record of the earlier
 * Today page ({order, hidden}, feature cards named by the feature's id) still reads, so a
 * student's arrangement survives; anything else is null.
 */
export function readLayout(raw: unknown): TodayLayout | null {
  let value = raw;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (v.version === 1 && Array.isArray(v.cards) && Array.isArray(v.tiles))
    return { version: 1, cards: entriesOf(v.cards), tiles: entriesOf(v.tiles) };
  if (!('version' in v) && Array.isArray(v.order) && Array.isArray(v.hidden)) {
    const hidden = new Set(v.hidden.filter((x): x is string => typeof x === 'string'));
    const named = (id: string) => ((builtInCards as readonly string[]).includes(id) ? id : featureCardId(id));
    const cards = entriesOf(
      v.order.map((id) =>
        typeof id === 'string' && id !== '' ? { id: named(id), hidden: hidden.has(id) } : null,
      ),
    );
    return { version: 1, cards, tiles: [] };
  }
  return null;
}

/**
 * A stored list fitted to the items there are now (their ids in default order): stored ones keep
 * their order, a new one goes in right after the nearest item before it by default that is
 * already placed (at the start when none is), shown; ids no longer there are dropped.
 */
export function mergeEntries(stored: readonly LayoutEntry[], ids: readonly string[]): LayoutEntry[] {
  const known = new Set(ids);
  const out = stored.filter((e) => known.has(e.id)).map((e) => ({ ...e }));
  ids.forEach((id, k) => {
    if (out.some((e) => e.id === id)) return;
    let at = 0;
    for (let j = k - 1; j >= 0; j--) {
      const before = out.findIndex((e) => e.id === ids[j]);
      if (before >= 0) {
        at = before + 1;
        break;
      }
    }
    out.splice(at, 0, { id, hidden: false });
  });
  return out;
}

export const isDefaultList = (list: readonly LayoutEntry[], ids: readonly string[]) =>
  list.length === ids.length && list.every((e, i) => e.id === ids[i] && !e.hidden);

/** The list with the item moved to the index of the scope's list, or null when nothing moves. */
export function moveEntry(
  list: readonly LayoutEntry[],
  id: string,
  index: number,
  scope: 'all' | 'visible',
): { list: LayoutEntry[]; position: number; count: number } | null {
  const inScope = scope === 'all' ? [...list] : list.filter((e) => !e.hidden);
  const from = inScope.findIndex((e) => e.id === id);
  if (from < 0) return null;
  const rest = inScope.filter((e) => e.id !== id);
  const to = Math.max(0, Math.min(Math.trunc(index), rest.length));
  const follower = rest[to];
  const moved = list.find((e) => e.id === id)!;
  const out = list.filter((e) => e.id !== id);
  if (follower) out.splice(out.indexOf(follower), 0, moved);
  else out.push(moved);
  if (out.every((e, i) => e === list[i])) return null;
  return { list: out, position: to + 1, count: inScope.length };
}
