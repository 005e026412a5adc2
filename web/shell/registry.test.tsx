import { render, screen } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import type { AreaDescriptor, FeatureDescriptor } from './features';
import { createRegistry, RegistryContext, startAreas, useSettingsSection, useSlot } from './registry';

const bell = () => <p>bell</p>;

describe('the registry', () => {
  test('a slot is the one area contribution, absent when no area fills it; pages are the areas with routes', () => {
    const search = async () => [];
    const registry = createRegistry([
      { id: 'notes', slots: { searchNotes: search } },
      { id: 'notifications', slots: { NotificationsBell: bell } },
      {
        id: 'today',
        label: 'Today',
        group: 'plan',
        order: 1,
        path: '/today',
        routes: [],
      } as FeatureDescriptor,
    ]);
    expect(registry.slot('searchNotes')).toBe(search);
    expect(registry.slot('NotificationsBell')).toBe(bell);
    expect(registry.slot('useStudyData')).toBeUndefined();
    expect(registry.section('help')).toBeUndefined();
    expect(registry.pages.map((p) => p.id)).toEqual(['today']);
  });

  test.each<[string, AreaDescriptor[], string]>([
    [
      'a slot',
      [
        { id: 'notes', slots: { searchNotes: async () => [] } },
        { id: 'brain', slots: { searchNotes: async () => [] } },
      ],
      'Both notes and brain fill the slot searchNotes',
    ],
    [
      'a settings section',
      [
        { id: 'help', settingsSections: { help: bell } },
        { id: 'onboarding', settingsSections: { help: bell } },
      ],
      'Both help and onboarding fill the settings section help',
    ],
  ])('two areas filling %s is refused, naming both', (_, areas, message) => {
    expect(() => createRegistry(areas)).toThrow(message);
  });

  test('each area starts once, in list order, with the filled slots', () => {
    const order: string[] = [];
    const tour = vi.fn();
    const registry = createRegistry([
      { id: 'study-data', start: () => order.push('study-data') },
      { id: 'none' },
      { id: 'onboarding', start: (slots) => order.push(`onboarding:${slots.startTour === tour}`) },
      { id: 'tour', slots: { startTour: tour } },
    ]);
    startAreas(registry);
    expect(order).toEqual(['study-data', 'onboarding:true']);
  });

  test('the hooks read the registry handed down the tree', () => {
    function Reader() {
      const Bell = useSlot('NotificationsBell');
      const Help = useSettingsSection('help');
      return (
        <>
          {Bell ? <Bell now={new Date()} /> : <p>no bell</p>}
          {Help ? <Help /> : <p>no help</p>}
        </>
      );
    }
    render(<Reader />);
    expect(screen.getByText('no bell')).toBeInTheDocument();
    expect(screen.getByText('no help')).toBeInTheDocument();
    const registry = createRegistry([
      { id: 'notifications', slots: { NotificationsBell: bell } },
      { id: 'help', settingsSections: { help: () => <p>help</p> } },
    ]);
    render(
      <RegistryContext.Provider value={registry}>
        <Reader />
      </RegistryContext.Provider>,
    );
    expect(screen.getByText('bell')).toBeInTheDocument();
    expect(screen.getByText('help')).toBeInTheDocument();
  });
});

describe('pages by path', () => {
  const units = {
    id: 'units',
    label: 'Units',
    group: 'plan',
    order: 4,
    path: '/units',
    routes: [
      { path: '/units', element: null },
      { path: '/units/:code/assessments', element: null },
    ],
  } as FeatureDescriptor;
  const registry = createRegistry([units]);
  test.each([
    ['/units', true],
    ['/units/COMP1000/assessments', true],
    ['/units/COMP1000/assessments?x=1#top', true],
    ['/units/COMP1000/assessments/a1', false],
    ['/units/COMP1000/weeks/3?stream=lecture', false],
    ['/revise?unit=COMP1000', false],
  ])('%s: %s', (to, built) => {
    expect(registry.hasPage(to)).toBe(built);
  });

  test('a link to a page not built is not drawn; plain keeps its words', async () => {
    const { MemoryRouter } = await import('react-router');
    const { PageLink } = await import('./PageLink');
    render(
      <RegistryContext.Provider value={registry}>
        <MemoryRouter>
          <PageLink to="/units">Units</PageLink>
          <PageLink to="/revise">Revise</PageLink>
          <PageLink to="/study" plain>
            Study
          </PageLink>
        </MemoryRouter>
      </RegistryContext.Provider>,
    );
    expect(screen.getByRole('link', { name: 'Units' })).toBeTruthy();
    expect(screen.queryByText('Revise')).toBeNull();
    expect(screen.getByText('Study').closest('a')).toBeNull();
  });
});
