import { cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, expect, test } from 'vitest';
import { studyData } from '../contracts/studyData';
import { ConnectionStatusLink } from './StatusItems';

afterEach(() => {
  cleanup();
  delete studyData.useConnectionsHealth;
});

test('the connection summary follows a seam filled after the status bar was loaded', () => {
  const { container } = render(
    <MemoryRouter>
      <ConnectionStatusLink now={new Date()} />
    </MemoryRouter>,
  );
  expect(container.textContent).toBe('');
  cleanup();
  studyData.useConnectionsHealth = () => ({ text: 'Synced 5 min ago', status: 'connected', needs: [] });
  render(
    <MemoryRouter>
      <ConnectionStatusLink now={new Date()} />
    </MemoryRouter>,
  );
  expect(screen.getByRole('link', { name: 'Synced 5 min ago' }).getAttribute('href')).toBe(
    '/settings/connections',
  );
});
