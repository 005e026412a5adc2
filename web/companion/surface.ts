export type Surface = 'orb' | 'popover';

/** The companion surface a page's query names, exactly "orb" or "popover"; otherwise none. */
export function surfaceParam(query: string): Surface | null {
  const value = new URLSearchParams(query).get('surface');
  return value === 'orb' || value === 'popover' ? value : null;
}
