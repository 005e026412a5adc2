// Card keys: a card keeps its schedule while its unit and its front stay the same, wherever the
// note that holds it moves.

export const collapse = (text: string): string => text.replace(/\s+/g, ' ').trim();

const hex8 = (n: number) => (n >>> 0).toString(16).padStart(8, '0');

function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h;
}

function djb2(text: string): number {
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) >>> 0;
  return h;
}

/** The key of the card with this front in this unit ("" for a card without a unit). */
export function cardKey(unit: string | null, front: string): string {
  const text = `${(unit ?? '').toUpperCase()}\n${collapse(front).toLowerCase()}`;
  return `c:${hex8(fnv1a(text))}${hex8(djb2(text))}`;
}

/** The key a study-set card had before keys were made from the unit. */
export function legacySetKey(path: string, front: string): string {
  return `${path}#${collapse(front).toLowerCase().slice(0, 160)}`;
}
