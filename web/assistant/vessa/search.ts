// The rail's search: moving through the results by key and the status line under the field.

/** The result an arrow key moves to, wrapping; -1 (none yet) goes to the first or the last. */
export function resultAfterKey(index: number, count: number, key: string): number | null {
  if (count === 0) return null;
  if (key === 'ArrowDown') return index < 0 ? 0 : (index + 1) % count;
  if (key === 'ArrowUp') return index < 0 ? count - 1 : (index - 1 + count) % count;
  return null;
}

export function searchStatus(count: number): string {
  if (count === 0) return 'No chat or project matches that search.';
  return count === 1 ? '1 match' : `${count} matches`;
}

/** The find shortcut: F with the command or control key, never with Alt. */
export const isFindKey = (e: { key: string; metaKey: boolean; ctrlKey: boolean; altKey: boolean }) =>
  (e.key === 'f' || e.key === 'F') && (e.metaKey || e.ctrlKey) && !e.altKey;
