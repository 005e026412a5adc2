import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { installFakeBridge, installFakeSettings, installMatchMedia } from '../testing';
import { SetupWizard } from './SetupWizard';
import { openWizardIfNew, resetOpenWizardForTests } from './setupStore';
import { setCanvasUniversity } from '../study/terms/universities';
import { tourAtFinish } from './tourAtFinish';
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
  const check = openWizardIfNew({});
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
  expect(screen.getByRole('heading', { name: 'Lumora runs on this computer' })).toBeInTheDocument();
});

test.each([
  ['never seen', true],
  ['already seen', false],
])(
  'the finish step with the welcome tour %s: the tour line, and Open Today completes setup',
  async (_, unseen) => {
    const started: string[] = [];
    const real = { ...tourAtFinish };
    tourAtFinish.neverSeen = () => unseen;
    tourAtFinish.start = (reason) => started.push(reason);
    try {
      localStorage.setItem(
        'lumora-onboarding',
        JSON.stringify({ version: 3, lastStep: 'ai', skipped: ['canvas', 'study', 'notes', 'ai'] }),
      );
      open();
      await settle();
      expect(screen.getByRole('heading', { name: "You're set up" })).toBeInTheDocument();
      expect(screen.getByText('0 of 3 essentials working')).toBeInTheDocument();
      expect(screen.getAllByRole('button', { name: /^Set up / })).toHaveLength(4);
      expect(
        screen.queryByText(/Open Today starts a one-minute tour of the app, which you can skip\./) !== null,
      ).toBe(unseen);
      fireEvent.click(screen.getByRole('button', { name: 'Set up Notes folder' }));
      expect(screen.getByRole('heading', { name: 'Where your notes live' })).toBeInTheDocument();
      fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
      fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
      fireEvent.click(screen.getByRole('button', { name: 'Open Today' }));
      await settle();
      expect(screen.getByTestId('where')).toHaveTextContent(/^\/today$/);
      expect(started).toEqual(unseen ? ['setup'] : []);
      expect(JSON.parse(localStorage.getItem('lumora-onboarding') ?? '{}').completedAt).toEqual(
        expect.any(String),
      );
    } finally {
      Object.assign(tourAtFinish, real);
    }
  },
);

test.each([
  ['motion allowed', false, ['forward', 'back']],
  ['reduced motion', true, [null, null]],
])('step changes with %s slide in from the side of travel, or not at all', async (_, reduce, sides) => {
  installMatchMedia({ '(prefers-reduced-motion: reduce)': reduce });
  localStorage.setItem('lumora-onboarding', JSON.stringify({ version: 3, lastStep: 'welcome', skipped: [] }));
  open();
  await settle();
  const side = () => document.querySelector('[data-slot="setup-step"]')?.getAttribute('data-travel') ?? null;
  fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
  expect(screen.getByRole('heading', { name: 'Your timetable' })).toBeInTheDocument();
  const forward = side();
  fireEvent.click(screen.getByRole('button', { name: 'Back' }));
  expect(screen.getByRole('heading', { name: 'Connect Canvas' })).toBeInTheDocument();
  expect([forward, side()]).toEqual(sides);
});

test.each([
  ['navy', 'navy'],
  ['off', null],
])('with the atmosphere %s the page has the full band behind it: %s', async (stored, hue) => {
  localStorage.setItem('lumora-atmosphere', stored);
  open();
  await settle();
  const band = document.querySelector('[data-slot="setup-wizard"] .atmosphere');
  expect(band?.getAttribute('data-hue') ?? null).toBe(hue);
  if (band) expect(band.getAttribute('data-shape')).toBe('full');
  // The window is moved by the strip across the top, as on every other page.
  expect(document.querySelector('[data-slot="setup-wizard"] [data-window-drag-region]')).not.toBeNull();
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
