import { act, cleanup, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { expect, test } from 'vitest';
import { installFakeBridge, installFakeSettings } from '../testing';
import type { AreaDescriptor } from '../shell/features';
import { renderWithFeatures } from '../testing/features';
import type { StudyView } from './studyView';
import { settingsFeature } from './feature';
import { registeredFeatures } from '../app/featureList';

// The page's code loads when the route first shows; waiting for it lets the first render finish.
const settle = () =>
  act(async () => {
    await import('./SettingsPage');
    await new Promise((r) => setTimeout(r, 0));
  });

function Where() {
  const { pathname, search } = useLocation();
  return <output data-testid="where">{pathname + search}</output>;
}

// The General rows other areas lend, as their descriptors give them.
const appearance = registeredFeatures.find((a) => a.id === 'appearance')!;
const updates = registeredFeatures.find((a) => a.id === 'updates')!;
const AppearanceProvider = appearance.Provider!;
const general = {
  appearance: appearance.settingsSections?.appearance,
  updates: updates.settingsSections?.updates,
};

function open(path: string, lent: Omit<AreaDescriptor, 'id'> = {}) {
  return renderWithFeatures(
    [{ id: 'test-area', ...lent, settingsSections: { ...general, ...lent.settingsSections } }],
    <AppearanceProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          {settingsFeature.routes.map((r) => (
            <Route key={r.path} path={r.path} element={r.element} />
          ))}
        </Routes>
        <Where />
      </MemoryRouter>
    </AppearanceProvider>,
  );
}

const sectionTitles = () =>
  [...document.querySelectorAll('[data-slot=settings-section] section[data-slot=section] h2')].map(
    (h) => h.textContent,
  );

test('an unknown section is replaced by Connections, which the section links mark as current', async () => {
  open('/settings/nonsense?x=1');
  await settle();
  expect(screen.getByTestId('where')).toHaveTextContent('/settings/connections?x=1');
  const nav = screen.getByRole('navigation', { name: 'Settings sections' });
  expect(
    within(nav)
      .getAllByRole('link')
      .map((a) => a.textContent),
  ).toEqual(['Connections', 'General', 'Vessa', 'AI', 'Memory', 'Privacy', 'Help']);
  expect(within(nav).getByRole('link', { current: 'page' })).toHaveTextContent('Connections');
  expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Settings');
});

test('in a browser, General has only Appearance and the voice, and Connections says it is for the app', async () => {
  const general = open('/settings/general');
  await settle();
  expect(sectionTitles()).toEqual(['Appearance', "Vessa's voice"]);
  general.unmount();

  open('/settings/connections');
  await settle();
  expect(screen.getByText('This belongs to the Lumora desktop app.')).toBeInTheDocument();
  expect(screen.getByText('0 of 3 essentials working')).toBeInTheDocument();
});

test('in the desktop app on Linux, General has every section in order (no widgets) and the voice slot holds its panel', async () => {
  installFakeSettings(installFakeBridge({ 'plugin:app|version': () => '0.9.4' }));
  open('/settings/general', { settingsSections: { voice: () => <p>the voice panel</p> } });
  await settle();
  expect(sectionTitles()).toEqual(['Appearance', 'Notifications', 'Recordings', "Vessa's voice", 'Updates']);
  expect(screen.getByText('the voice panel')).toBeInTheDocument();
  expect(
    screen.getByText(
      'Lumora 0.9.4 is running on this computer. Updates come from the Lumora site and are checked against a signing key built into this app.',
    ),
  ).toBeInTheDocument();
});

test('Connections in the app: the connections slot, the essentials of the study data and the two links', async () => {
  installFakeSettings(installFakeBridge());
  const view: StudyView = {
    today: new Date(),
    units: [],
    assessments: [],
    timetable: { events: [] },
    unitTone: () => null,
    canvasState: 'live',
    timetableError: new Error('The link stopped working.'),
    vault: null,
    cardsDue: 0,
  };
  open('/settings/connections', {
    settingsSections: { connections: () => <p>the connections</p> },
    slots: { useSettingsStudyView: () => view },
  });
  await settle();
  expect(screen.getByText('the connections')).toBeInTheDocument();
  expect(screen.getByText('1 of 3 essentials working')).toBeInTheDocument();
  expect(screen.getByRole('link', { name: 'Run the setup again' })).toHaveAttribute(
    'href',
    '/wizard?restart=1',
  );
  expect(screen.getByRole('link', { name: 'See everything that leaves this computer' })).toHaveAttribute(
    'href',
    '/settings/privacy',
  );
});

test('the sections of other areas show their header and meta, and their body once it exists', async () => {
  open('/settings/ai', { settingsSections: { ai: () => <p>the AI page</p> } });
  await settle();
  expect(screen.getByRole('heading', { level: 2, name: 'AI' })).toBeInTheDocument();
  expect(screen.getByText('What AI may do, where, and what it was used for')).toBeInTheDocument();
  expect(screen.getByText('the AI page')).toBeInTheDocument();
  cleanup();

  open('/settings/vessa');
  await settle();
  expect(
    screen.getByText('Vessa lives on your computer, beside the app, so it is set up in the desktop app.'),
  ).toBeInTheDocument();
});
