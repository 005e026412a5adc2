// The Revise page's address: the unit, the tab, the review and the open set, exam or week. Tabs,
// units and the review each add a history entry, so Back returns to the view before; the drawers
// replace the current entry, so closing one never needs a Back press.
export const examPrepTabs = [
  { id: 'cards', label: 'Cards' },
  { id: 'practice', label: 'Practice' },
  { id: 'plan', label: 'Exam plan' },
  { id: 'coverage', label: 'Coverage' },
] as const;

export type ExamPrepTab = (typeof examPrepTabs)[number]['id'];

export const isExamPrepTab = (text: unknown): text is ExamPrepTab => examPrepTabs.some((t) => t.id === text);

/** The drawer parameters: each names what one tab has open. */
export const cardScopes = ['set', 'exam', 'week'] as const;

export interface ReviseView {
  unit: string | null;
  tab: ExamPrepTab;
  review: boolean;
}

/** The view an address names; a unit the student does not have counts as all units. */
export function readReviseView(query: URLSearchParams, codes: readonly string[]): ReviseView {
  const asked = query.get('unit')?.toUpperCase() ?? null;
  const tab = query.get('tab');
  return {
    unit: asked && codes.some((c) => c.toUpperCase() === asked) ? asked : null,
    tab: isExamPrepTab(tab) ? tab : 'cards',
    review: query.get('review') === '1',
  };
}

const without = (query: URLSearchParams, keys: readonly string[]) => {
  const next = new URLSearchParams(query);
  for (const k of keys) next.delete(k);
  return next;
};

export function withUnit(query: URLSearchParams, unit: string | null): URLSearchParams {
  const next = new URLSearchParams(query);
  if (unit) next.set('unit', unit);
  else next.delete('unit');
  return next;
}

/** Another tab: the cards tab leaves `tab` out, and every change closes the open drawer. */
export function withTab(query: URLSearchParams, tab: ExamPrepTab): URLSearchParams {
  const next = without(query, cardScopes);
  if (tab === 'cards') next.delete('tab');
  else next.set('tab', tab);
  return next;
}

export function startingReview(query: URLSearchParams): URLSearchParams {
  const next = without(query, cardScopes);
  next.set('review', '1');
  return next;
}

export const stoppingReview = (query: URLSearchParams) => without(query, ['review']);

/** One drawer parameter set or removed; the history entry is replaced. */
export function withScope(
  query: URLSearchParams,
  key: (typeof cardScopes)[number],
  value: string | null,
): URLSearchParams {
  const next = new URLSearchParams(query);
  if (value) next.set(key, value);
  else next.delete(key);
  return next;
}
