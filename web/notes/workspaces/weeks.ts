// Which teaching week a learning-platform module belongs to, read from its name.

const ws = '\\s+';
const notAWeek = new RegExp(
  '^\\s*(?:' +
    [
      `(?:unit|course|subject)${ws}(?:information|info|outline|overview|details|guide|resources)\\b`,
      'assessments?\\b',
      `assessment${ws}(?:information|details|tasks?|hub)\\b`,
      `(?:(?:additional|useful|learning|general|library|unit|course)${ws})?resources?\\b`,
      'readings?\\b',
      'welcome\\b',
      `start${ws}here\\b`,
      `getting${ws}started\\b`,
      `introduction${ws}to${ws}(?:the${ws})?(?:unit|course)\\b`,
      'announcements?\\b',
      'help\\b',
      'support\\b',
      `(?:final${ws})?(?:exams?|examination)(?:${ws}(?:information|preparation|prep|revision))?\\s*$`,
      `past${ws}(?:exams?|papers?)\\b`,
      `echo${ws}?360\\b`,
      `lecture${ws}recordings?\\b`,
    ].join('|') +
    ')',
  'i',
);

const weekWord = /\b(?:weeks?|wk)[\s._-]*0*(\d{1,2})(?!\d)/i;
const otherWord = /\b(?:module|topic|lecture)[\s._-]*0*(\d{1,2})(?!\d)/i;

export function isNotAWeek(name: string): boolean {
  return notAWeek.test(name);
}

/** The teaching week (1 to 13) a module's name gives, or null. */
export function weekOfModuleName(name: unknown): number | null {
  const text = typeof name === 'string' ? name : '';
  const m = weekWord.exec(text) ?? otherWord.exec(text);
  if (!m) return null;
  const n = Number(m[1]);
  return n >= 1 && n <= 13 ? n : null;
}

/** Each module with its week; when no module names one, the teaching modules count 1, 2, 3 … */
export function modulesByWeek<T extends { name: string }>(
  modules: readonly T[],
): { module: T; week: number | null }[] {
  const named = modules.some((m) => !isNotAWeek(m.name) && weekOfModuleName(m.name) !== null);
  let next = 0;
  return modules.map((module) => {
    if (isNotAWeek(module.name)) return { module, week: null };
    if (named) return { module, week: weekOfModuleName(module.name) };
    next++;
    return { module, week: next <= 13 ? next : null };
  });
}

export function modulesOfWeek<T extends { name: string }>(modules: readonly T[], week: number): T[] {
  return modulesByWeek(modules)
    .filter((m) => m.week === week)
    .map((m) => m.module);
}
