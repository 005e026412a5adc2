// The app's tree over a registry made after every area's module has loaded: what the frame shows
// comes from the registry it is drawn with, never from something filled while modules loaded.
import { render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, test } from 'vitest';
import { page } from '../testing/shell';
import { appRegistry, AppTree } from './App';
import type { AssistantSheetProps } from '../shell/contracts/assistant';
import type { FrameStudyData } from '../shell/contracts/studyData';
import { wrapFeatureRoutes, type SlotName } from '../shell/features';
import { createRegistry } from '../shell/registry';
import { AppRoutes } from '../shell/routes';

// Every module of the web layer, loaded before any registry exists; one that read a slot while
// loading would throw here (a hook outside a component) or see nothing.
const modules = import.meta.glob([
  '../**/*.{ts,tsx}',
  '!../**/*.test.{ts,tsx}',
  '!../**/main.tsx',
  '!../test-setup.ts',
  '!../**/*.build.ts',
]);

const semester: FrameStudyData = {
  today: new Date(2026, 2, 9),
  units: [{ code: 'STAT1001', name: 'Statistics' }],
  assessments: [],
  timetable: null,
  unitTone: () => null,
  toastMessage: 'STAT1001 Essay: In progress',
  live: { state: 'live', me: { name: 'Sam Student' } },
};

const Sheet = ({ open }: AssistantSheetProps) => <div data-testid="sheet" data-open={open ? 'yes' : 'no'} />;

describe('the registry is read when the tree is drawn', () => {
  test('every module loads without reading a slot', async () => {
    const loaded = await Promise.allSettled(
      Object.entries(modules).map(async ([path, load]) => [path, await load()]),
    );
    const failed = loaded.flatMap((r, i) =>
      r.status === 'rejected' ? [[Object.keys(modules)[i], String(r.reason)]] : [],
    );
    expect(failed).toEqual([]);
  });

  test.each([
    ['off', false],
    ['on', true],
  ])('the toast, the student and No-AI mode (%s) come from a registry made after load', async (_, noAi) => {
    const registry = createRegistry(
      wrapFeatureRoutes([
        page('today', 'Today', '/today'),
        {
          id: 'lent',
          slots: { useStudyData: () => semester, useAiPolicy: () => ({ noAi }), AssistantSheet: Sheet },
        },
      ]),
    );
    render(
      <AppTree registry={registry}>
        <MemoryRouter initialEntries={['/today']}>
          <AppRoutes features={registry.pages} />
        </MemoryRouter>
      </AppTree>,
    );
    await waitFor(() => expect(screen.getByText('Today page')).toBeInTheDocument());
    expect(screen.getByText('STAT1001 Essay: In progress')).toBeInTheDocument();
    const rail = document.querySelector<HTMLElement>('[data-slot="sidebar-rail"]')!;
    expect(within(rail).getByRole('button', { name: 'Lumora, Sam Student' })).toBeInTheDocument();
    expect(within(rail).queryByRole('button', { name: 'Ask Vessa' }) === null).toBe(noAi);
  });
});

test('the product fills, one area each, every slot and section the frame and Settings had filled', () => {
  const filled: SlotName[] = [
    'useStudyData',
    'useSettingsStudyView',
    'useAtmosphere',
    'NotificationsBell',
    'useConnectionsHealth',
    'needsAttentionText',
    'useAiTone',
    'searchNotes',
    'notesSummary',
    'UpdateBanner',
    'updater',
    'helpDetails',
    'supportContextLine',
    'useAiPolicy',
    'isNoAiMode',
    'aiRuleOf',
    'useAiRuleOf',
    'setAiRule',
    'getProvidersStatus',
    'subscribeProvidersStatus',
    'providerDefaultModels',
    'startTour',
    'readTourSeen',
    'ensureVoice',
    'useVoiceStatus',
    'voices',
    'readVoicePrefs',
    'saveVoicePrefs',
    'removeVoice',
  ];
  expect(filled.filter((name) => appRegistry.slot(name) === undefined)).toEqual([]);
  const sections = ['connections', 'aiConnection', 'ai', 'memory', 'voice', 'help', 'privacy'] as const;
  expect(sections.filter((name) => appRegistry.section(name) === undefined)).toEqual([]);
  const ids = appRegistry.areas.map((a) => a.id);
  expect(new Set(ids).size).toBe(ids.length);
});
