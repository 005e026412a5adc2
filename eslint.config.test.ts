import { ESLint } from 'eslint';
import { beforeAll, describe, expect, it } from 'vitest';

// The boundary rules read relative specifiers, so the same text is allowed or refused by how deep
// the importing file sits; each case names the file and what it imports.
const cases: [file: string, specifier: string, refused: boolean][] = [
  ['web/lib/storage.ts', '../study/data/store', true],
  ['web/lib/deep/inner.ts', '../../shell/paths', true],
  ['web/lib/storage.ts', '../bridge/store', false],
  ['web/lib/storage.ts', './numbers', false],
  ['web/ui/Button.tsx', '../lib/cn', false],
  ['web/ui/Button.tsx', '../today/TodayPage', true],
  ['web/study/data/store.ts', '../timetable/rules', false],
  ['web/study/data/store.ts', '../../today/today', true],
  ['web/study/data/store.ts', '../../platform/client', false],
  ['web/platform/client.ts', '../settings/settings', true],
  ['web/notifications/bell.ts', '../connections/rows', true],
  ['web/today/TodayPage.tsx', '../shell/paths', false],
  ['web/today/TodayPage.tsx', '../study/data/store', false],
  ['web/today/TodayPage.tsx', '../deadlines/rows', true],
  ['web/today/testing/fixtures.ts', '../../calendar/calendarRules', true],
  ['web/settings/connections/canvas.tsx', '../controls', false],
  ['web/settings/connections/canvas.tsx', '../../help/walkthrough', true],
  // A subfolder named like an area is still inside its own area.
  ['web/settings/general/page.tsx', '../connections/canvas', false],
  ['web/shell/Frame.tsx', '../today/TodayPage', false],
];

describe('boundary rules', () => {
  const eslint = new ESLint({ cwd: process.cwd() });
  // Loading the config and the parsers is the slow part; it is not one case's time.
  beforeAll(() => eslint.lintText('', { filePath: 'web/lib/warm.ts' }), 60_000);

  it.each(cases)('%s importing %s: refused %s', async (file, specifier, refused) => {
    const [result] = await eslint.lintText(`import { a } from '${specifier}';\nexport const b = a;\n`, {
      filePath: file,
    });
    const rules = result.messages.map((m) => m.ruleId);
    expect(rules.includes('no-restricted-imports')).toBe(refused);
  });
});
