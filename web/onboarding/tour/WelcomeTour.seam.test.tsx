// The No-AI flag comes through the assistant's slot in the registry; the tour must see it.
import { act, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { installMatchMedia } from '../../testing';
import { lending, renderWithFeatures } from '../../testing/features';
import { reducedMotionQuery } from '../../ui/motion';
import { tourStore } from './tourStore';
import { WelcomeTour } from './WelcomeTour';

afterEach(() => {
  act(() => tourStore.end('skipped'));
  localStorage.clear();
});

test.each([
  ['No-AI mode on', true, '1 of 9'],
  ['No-AI mode off', false, '1 of 15'],
])('the policy lent by the assistant: %s', async (_, noAi, counter) => {
  installMatchMedia({ [reducedMotionQuery]: true });
  renderWithFeatures(
    [lending({ useAiPolicy: () => ({ noAi }) })],
    <MemoryRouter initialEntries={['/today']}>
      <WelcomeTour />
    </MemoryRouter>,
  );
  act(() => tourStore.start('find'));
  await act(() => new Promise<void>((done) => setTimeout(done, 300)));
  expect(screen.getByRole('dialog').querySelector('span')?.textContent).toBe(counter);
});
