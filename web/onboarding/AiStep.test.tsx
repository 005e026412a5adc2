import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeEach, expect, it } from 'vitest';
import { resetProvidersStatus } from '../assistant/providers';
import { reloadAiPolicy } from '../assistant/policy';
import { resetStatusRequest } from '../assistant/aiKeys';
import { fakeProviders } from '../testing/fakeProviders';
import { AiStep } from './AiStep';

const settle = () => act(async () => {});

const step = (liveAi: boolean) =>
  render(
    <MemoryRouter>
      <AiStep
        liveAi={liveAi}
        footer={(connected) => <output data-testid="done">{String(connected)}</output>}
      />
    </MemoryRouter>,
  );

beforeEach(() => {
  resetProvidersStatus();
  resetStatusRequest();
  reloadAiPolicy();
});

it.each([
  ['an active key', true, 'true'],
  ['no key', false, 'false'],
])('with %s the step counts as set up once the panel reports: %s', async (_, hasKey, done) => {
  const { keys } = fakeProviders();
  if (hasKey) keys.set('openai', 'sk-good');
  step(false);
  await settle();
  expect(screen.getByTestId('done')).toHaveTextContent(done);
});

it('goes by the live status until the panel reports, and a saved key sets it up', async () => {
  fakeProviders();
  step(true);
  expect(screen.getByTestId('done')).toHaveTextContent('true');
  await settle();
  expect(screen.getByTestId('done')).toHaveTextContent('false');
  fireEvent.click(screen.getByLabelText(/Use my own key/));
  fireEvent.change(screen.getByLabelText('Claude API key'), { target: { value: 'sk-good' } });
  fireEvent.click(screen.getByRole('button', { name: 'Save and check' }));
  await settle();
  expect(screen.getByTestId('done')).toHaveTextContent('true');
});
