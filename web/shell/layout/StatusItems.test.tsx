import { cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { lending, renderWithFeatures } from '../../testing/features';
import { ConnectionStatusLink } from './StatusItems';

afterEach(() => {
  cleanup();
});

test('the connection summary shows only when an area lends it', () => {
  const { container } = render(
    <MemoryRouter>
      <ConnectionStatusLink now={new Date()} />
    </MemoryRouter>,
  );
  expect(container.textContent).toBe('');
  cleanup();
  renderWithFeatures(
    [lending({ useConnectionsHealth: () => ({ text: 'Synced 5 min ago', status: 'connected', needs: [] }) })],
    <MemoryRouter>
      <ConnectionStatusLink now={new Date()} />
    </MemoryRouter>,
  );
  expect(screen.getByRole('link', { name: 'Synced 5 min ago' }).getAttribute('href')).toBe(
    '/settings/connections',
  );
});
