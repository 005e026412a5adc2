// The No-AI flag comes through the assistant seam, which the wiring fills only after this
// module has loaded; the tour must still see it.
import { act, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { installMatchMedia } from '../../testing';
import { reducedMotionQuery } from '../../ui/motion';
import { assistant } from '../../shell/contracts/assistant';
import { tourStore } from './tourStore';
import { WelcomeTour } from './WelcomeTour';

const before = assistant.useAiPolicy;

afterEach(() => {
  act(() => tourStore.end('skipped'));
  localStorage.clear();
  assistant.useAiPolicy = before;
});

test.each([
  ['No-AI mode on', true, '1 of 9'],
  ['No-AI mode off', false, '1 of 15'],
])('a policy wired after loading: %s', async (_, noAi, counter) => {
  installMatchMedia({ [reducedMotionQuery]: true });
  assistant.useAiPolicy = () => ({ noAi });
  render(
    <MemoryRouter initialEntries={['/today']}>
      <WelcomeTour />
    </MemoryRouter>,
  );
  act(() => tourStore.start('find'));
  await act(() => new Promise<void>((done) => setTimeout(done, 300)));
  expect(screen.getByRole('dialog').querySelector('span')?.textContent).toBe(counter);
});
