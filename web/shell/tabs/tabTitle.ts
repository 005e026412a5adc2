import type { FeatureDescriptor } from '../features';
import { isAtOrBelow, isUnitCode, trimPath } from '../paths';

type Titled = Pick<FeatureDescriptor, 'label' | 'path' | 'activeFor'>;

function unitTitle(section: string, code: string, rest: string[]): string | null {
  if (section === 'study') return `Study ${code}`;
  if (section !== 'units') return null;
  switch (rest[0]) {
    case undefined:
      return code;
    case 'weeks':
      return rest[1] !== undefined && /^\d+$/.test(rest[1])
        ? `${code} Week ${Number(rest[1])}`
        : `${code} Weeks`;
    case 'notes':
      return `${code} Notes`;
    case 'assessments':
      return `${code} Assessments`;
    case 'files':
    case 'file':
      return `${code} Files`;
    default:
      return code;
  }
}

const under = (path: string, prefix: string) => prefix !== '/' && isAtOrBelow(path, prefix);

/** The title of a tab at a location. */
export function tabTitle(location: string, features: readonly Titled[]): string {
  const path = trimPath(location.split(/[?#]/)[0]);
  const segments = path.split('/').filter(Boolean);
  if (segments.length >= 2 && isUnitCode(segments[1])) {
    const title = unitTitle(segments[0], segments[1].toUpperCase(), segments.slice(2));
    if (title) return title;
  }
  const exact = features.find((f) => f.path === path);
  if (exact) return exact.label;
  let best: { label: string; length: number } | null = null;
  for (const f of features)
    for (const prefix of [f.path, ...(f.activeFor ?? [])])
      if (under(path, prefix) && (!best || prefix.length > best.length))
        best = { label: f.label, length: prefix.length };
  if (best) return best.label;
  const first = segments[0];
  return first ? first.charAt(0).toUpperCase() + first.slice(1).toLowerCase() : 'Lumora';
}
