import { cleanup, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { revisionFeature } from '../revision/feature';
import { invalidateCardSources } from '../revision/sources';
import { emptyNotMine } from '../study/assessments/assessments';
import type { ZazValue } from '../study/data/ZazProvider';
import { renderWithFeatures } from '../testing/features';
import { resetTodayLayoutForTests } from './layoutStore';
import { TodayView } from './TodayPage';

let vault: TestVault;
beforeEach(() => {
  vault = openTestVault();
  localStorage.clear();
  invalidateCardSources();
});
afterEach(() => {
  cleanup();
  resetTodayLayoutForTests();
  vault.cleanup();
});

const now = new Date();
const data = {
  today: now,
  units: [],
  assessments: [],
  past: [],
  timetable: null,
  unitTone: {},
  notMine: emptyNotMine(),
  live: { state: 'empty', canvasConfigured: false, me: { name: 'Ada Lovelace' }, vault: null },
} as unknown as ZazValue;

test("Today counts the cards of the student's own study sets, read from the notes folder", async () => {
  vault.put(
    'ABCD1234/Revise/cells.md',
    '# Cells\n\n## Cards\n\n### Osmosis\nWater.\n\n### Turgor\nPressure.\n',
  );
  vault.put(
    'ABCD1234/Revise/drafts.md',
    '---\ngenerated_by: lumora-ai\n---\n# Drafts\n## Cards\n### Waiting\nNot yet.\n',
  );
  renderWithFeatures(
    [revisionFeature],
    <MemoryRouter>
      <TodayView data={data} now={now} />
    </MemoryRouter>,
  );
  const value = await screen.findByRole('link', { name: '2' });
  const figure = value.closest('[data-figure="Cards due"]') as HTMLElement;
  expect(value.getAttribute('href')).toBe('/revise');
  expect(within(figure).getByText('about a minute')).toBeTruthy();
});
