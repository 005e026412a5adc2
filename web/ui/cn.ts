import { clsx, type ClassValue } from 'clsx';
import { extendTailwindMerge } from 'tailwind-merge';

export type { ClassValue };

/** Type-scale classes: each sets size, line height, weight, family and tracking at once. */
export const typeScale = [
  'hero',
  'title',
  'display',
  'numeral',
  'stat',
  'section',
  'body',
  'body-strong',
  'control',
  'small',
  'label',
  'group',
  'chip',
  'mono',
  'kbd',
] as const;

export const materials = ['rail', 'bar', 'panel', 'drawer', 'sheet', 'pop', 'toast'] as const;

export const shadowTokens = [
  'card',
  'hero',
  'feature',
  'float',
  'panel',
  'sheet',
  'lift',
  'thumb',
  'key',
] as const;

const merge = extendTailwindMerge<'type-scale' | 'material'>({
  extend: {
    theme: { shadow: [...shadowTokens] },
    classGroups: {
      'type-scale': [{ type: [...typeScale] }],
      material: [{ mat: [...materials] }],
    },
    conflictingClassGroups: {
      'type-scale': ['font-size', 'leading', 'font-weight', 'font-family', 'tracking'],
    },
  },
});

let lastArgs: readonly ClassValue[] | null = null;
let lastResult = '';

const isFlat = (v: ClassValue) => v === null || v === undefined || typeof v !== 'object';

/**
 * Joins class values (text, nested lists, objects of flags) and drops the earlier of two utility
 * classes that set the same thing, so a caller's `className` given last wins.
 */
export function cn(...inputs: ClassValue[]): string {
  // Components re-render with the same strings: answer those without joining again. Lists and
  // objects may change in place, so only flat arguments are compared.
  if (
    lastArgs &&
    lastArgs.length === inputs.length &&
    inputs.every((v, i) => isFlat(v) && v === lastArgs![i])
  )
    return lastResult;
  lastResult = merge(clsx(inputs));
  lastArgs = inputs.every(isFlat) ? inputs : null;
  return lastResult;
}
