import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { installFakeCanvas } from '../platform/testing/fakeCanvas';
import { ZazProvider } from '../study/data/ZazProvider';
import { canvasSavedNotChecked, canvasStatusLine } from './connectionSteps';
import { SetupWizard } from './SetupWizard';
import { resetOpenWizardForTests } from './setupStore';

afterEach(() => {
  localStorage.clear();
  resetOpenWizardForTests();
});

test.each([
  [{ units: 1, deadlines: 1 }, 'Canvas is connected. 1 unit · 1 deadline.'],
  [
    { name: 'Ada', units: 3, deadlines: 0, syncedAgo: '5 min ago' },
    'Canvas is connected as Ada. 3 units · 0 deadlines. Synced 5 min ago.',
  ],
  [{ name: 'Ada', units: 0, deadlines: 4 }, 'Canvas is connected as Ada.'],
])('the Canvas step status line for %j', (facts, line) => {
  expect(canvasStatusLine(facts)).toBe(line);
});

test('Enter in the token field does not press Continue', async () => {
  localStorage.setItem('lumora-onboarding', JSON.stringify({ version: 3, lastStep: 'welcome', skipped: [] }));
  render(
    <MemoryRouter initialEntries={['/wizard']}>
      <Routes>
        <Route path="/wizard" element={<SetupWizard />} />
      </Routes>
    </MemoryRouter>,
  );
  await act(async () => {});
  const field = screen.getByLabelText('Canvas access token');
  field.focus();
  fireEvent.keyDown(field, { key: 'Enter' });
  await act(async () => {});
  expect(screen.getByRole('heading', { name: 'Connect Canvas' })).toBeInTheDocument();
  expect(JSON.parse(localStorage.getItem('lumora-onboarding') ?? '{}').skipped).toEqual([]);
  expect(screen.getByRole('list', { name: 'Making a Canvas token, step by step' })).toBeInTheDocument();
});

test('offline, a pasted token is saved but not yet checked, never "connected"', async () => {
  const fake = installFakeCanvas({
    token: false,
    settings: { version: 3, lastStep: 'welcome', skipped: [] },
  }).route(/./, () => {
    throw "Couldn't reach canvas.quenby.edu.au";
  });
  fake.bridge.handle('haptic', () => null);
  render(
    <MemoryRouter initialEntries={['/wizard']}>
      <ZazProvider>
        <Routes>
          <Route path="/wizard" element={<SetupWizard />} />
        </Routes>
      </ZazProvider>
    </MemoryRouter>,
  );
  await act(async () => {});
  fireEvent.change(screen.getByLabelText('Canvas access token'), { target: { value: 'any-token' } });
  fireEvent.click(screen.getByRole('button', { name: 'Connect' }));
  await waitFor(() => expect(screen.getByText(canvasSavedNotChecked)).toBeInTheDocument());
  expect(fake.secrets.get('canvas_token')).toBe('any-token');
  expect(screen.queryByText(/Canvas is connected/)).toBeNull();
  expect(screen.getByText(/Couldn't reach Canvas\./)).toBeInTheDocument();
});
