import { collapse, cutAtPoint, similarity } from '../chats/text';

export const pointLimit = 220;

/** A point as a list keeps it: one line of at most 220 characters. */
export function cleanPoint(text: string): string {
  return cutAtPoint(collapse(text), pointLimit);
}

/**
 * Adds a point while the list has room, leaving out empty points and ones too like a point the
 * list already holds; answers whether it went in.
 */
export function addPoint(list: string[], text: string, room: number): boolean {
  if (list.length >= room) return false;
  const point = cleanPoint(text);
  if (!point || list.some((p) => similarity(p, point) >= 0.7)) return false;
  list.push(point);
  return true;
}
