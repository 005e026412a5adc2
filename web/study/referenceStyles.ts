export const referenceStyles = [
  { id: 'apa', label: 'APA 7' },
  { id: 'aglc', label: 'AGLC 4' },
] as const;

export type ReferenceStyle = (typeof referenceStyles)[number]['id'];

export function normaliseReferenceStyle(value: unknown): ReferenceStyle {
  return value === 'aglc' ? 'aglc' : 'apa';
}
