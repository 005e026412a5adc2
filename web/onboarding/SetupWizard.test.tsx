import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { installFakeBridge, installFakeSettings } from '../testing';
import { SetupWizard } from './SetupWizard';
import { openWizardIfNew, resetOpenWizardForTests } from './setupStore';
import { setCanvasUniversity } from './universities';
import { tourStorageKey, tourStore } from './tour/tourStore';

afterEach(() => {
  localStorage.clear();
  resetOpenWizardForTests();
  setCanvasUniversity(null);
  window.location.hash = '';
});

const settle = () => act(async () => {});

function Where() {
  const { pathname, search } = useLocation();
  return <output data-testid="where">{pathname + search}</output>;
}

function open(path = '/wizard') {
  render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/wizard" element={<SetupWizard />} />
        <Route path="*" element={null} />
      </Routes>
      <Where />
    </MemoryRouter>,
  );
}

function desktop(files: Record<string, Record<string, unknown>> = {}) {
  const bridge = installFakeBridge({
    secret_exists: () => false,
    ai_providers_status: () => ({ active: null, providers: [] }),
    notes_summary: () => null,
  });
  return { bridge, files: installFakeSettings(bridge, {}, files) };
}

test('a browser view resumes from local storage, opens at the step named by the address and drops it', async () => {
  localStorage.setItem('lumora-onboarding', JSON.stringify({ version: 1, lastStep: 'notyet', skipped: [] }));
  open('/wizard?step=key');
  await settle();
  expect(screen.getByRole('heading', { name: 'Set up AI' })).toBeInTheDocument();
  expect(screen.getByTestId('where')).toHaveTextContent(/^\/wizard$/);
  expect(screen.getByText('Setup · Step 5 of 6, AI')).toBeInTheDocument();
});

test('skipping a step writes the progress and shows what is missing without it', async () => {
  localStorage.setItem('lumora-onboarding', JSON.stringify({ version: 3, lastStep: 'welcome', skipped: [] }));
  open();
  await settle();
  expect(screen.getByRole('heading', { name: 'Connect Canvas' })).toBeInTheDocument();
  expect(
    screen.getByText(
      /Units, deadlines and marks stay empty until Canvas is connected\. You can set it up later in Settings, under Connections\./,
    ),
  ).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
  expect(screen.getByRole('heading', { name: 'Your timetable' })).toBeInTheDocument();
  expect(JSON.parse(localStorage.getItem('lumora-onboarding') ?? '{}')).toMatchObject({
    lastStep: 'canvas',
    skipped: ['canvas'],
  });
  expect(screen.getByRole('button', { name: 'Canvas, skipped, reopen it' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Welcome, done, reopen it' })).toBeInTheDocument();
});

test('in the app, picking a university stores it and lets setup begin', async () => {
  const { files } = desktop();
  open();
  await settle();
  const start = screen.getByRole('button', { name: 'Set up Lumora' });
  expect(start).toBeDisabled();
  fireEvent.click(screen.getByRole('radio', { name: /ANU/ }));
  await settle();
  expect(files.disk.get('settings.json')?.canvasBaseUrl).toBe('https://canvas.anu.edu.au');
  fireEvent.click(screen.getByRole('button', { name: 'Set up Lumora' }));
  await settle();
  expect(screen.getByRole('heading', { name: 'Connect Canvas' })).toBeInTheDocument();
  expect(files.disk.get('onboarding.json')).toMatchObject({ version: 3, lastStep: 'welcome', skipped: [] });
});

test.each([
  ['a first run from the start page, after the own redirect', '', '#/today', {}, '#/wizard'],
  [
    'a finished setup',
    '',
    '',
    { 'onboarding.json': { version: 3, completedAt: '2026-01-01T00:00:00Z' } },
    '',
  ],
  ['a deep link', '#/calendar', '#/calendar', {}, '#/calendar'],
])('the first-run check: %s', async (_, start, redirect, files, expected) => {
  desktop(files);
  window.location.hash = start;
  const check = openWizardIfNew();
  if (redirect !== start) window.location.hash = redirect;
  await check;
  expect(window.location.hash).toBe(expected);
});

test('the Canvas step names the chosen university and its platform host', async () => {
  setCanvasUniversity('uts');
  localStorage.setItem('lumora-onboarding', JSON.stringify({ version: 3, lastStep: 'welcome', skipped: [] }));
  open();
  await settle();
  expect(
    screen.getByText(/For UTS's Canvas, at canvas\.uts\.edu\.au\. Your token only works there\./),
  ).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Change university' }));
  expect(screen.getByRole('heading', { name: 'Lumora runs on this Mac' })).toBeInTheDocument();
});

test.each([
  ['never seen: the finish names the tour and Open Today starts it', null, true],
  ['seen: neither', JSON.stringify({ version: 1, how: 'finished', at: '2026-01-01T00:00:00.000Z' }), false],
])('the welcome tour at the finish, %s', async (_, record, named) => {
  if (record) localStorage.setItem(tourStorageKey, record);
  localStorage.setItem(
    'lumora-onboarding',
    JSON.stringify({ version: 3, completedAt: '2026-01-01T00:00:00Z' }),
  );
  open();
  await settle();
  const clause = /Open Today starts a one-minute tour of the app, which you can skip\./;
  expect(screen.queryByText(clause) !== null).toBe(named);
  fireEvent.click(screen.getByRole('button', { name: 'Open Today' }));
  expect(tourStore.get()).toEqual(
    named ? { open: true, index: 0, from: 'setup' } : { open: false, index: 0, from: null },
  );
  expect(screen.getByTestId('where')).toHaveTextContent(/^\/today$/);
  act(() => tourStore.end('skipped'));
});
