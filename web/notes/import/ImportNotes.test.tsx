import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetStatusRequest } from '../../assistant/aiKeys';
import { reloadAiPolicy } from '../../assistant/policy';
import { resetProvidersStatus } from '../../assistant/providers';
import { installFakeBridge } from '../../testing/fakeBridge';
import { openTestVault, type TestVault } from '../testing/testVault';

import type { RawFile } from './filter';
import { ImportNotes } from './ImportNotes';

const raws = (n: number, folder: string): RawFile[] =>
  Array.from({ length: n }, (_, i) => {
    const path = `${folder}/note ${String(i + 1).padStart(2, '0')}.md`;
    return { path, file: new File(['x'], path.split('/').pop()!) };
  });

const folder = (label: string) =>
  document.querySelector<HTMLDetailsElement>(`details[data-folder="${label}"]`)!;

describe('folders in the import list', () => {
  it('opens folders on a short list', () => {
    render(<ImportNotes incoming={raws(3, 'Old notes')} />);
    expect(folder('Old notes').open).toBe(true);
  });

  it('counts the hidden and package folders of a batch handed in as left out', () => {
    render(<ImportNotes incoming={raws(2, 'Week 3')} incomingClosed={{ hidden: 2, packages: 1 }} />);
    expect(screen.getByText(/^2 system or hidden files were skipped/)).toBeTruthy();
    expect(screen.getByText(/^1 file is inside a Keynote, Pages or Numbers package/)).toBeTruthy();
  });

  it('closes folders on a longer list, naming the first files, and shows 60 rows until Show all', () => {
    render(<ImportNotes incoming={raws(61, 'Old notes')} />);
    const f = folder('Old notes');
    expect(f.open).toBe(false);
    expect(within(f).getByText('note 01.md, note 02.md, note 03.md and 58 more')).toBeTruthy();
    expect(f.querySelectorAll('li')).toHaveLength(60);
    fireEvent.click(within(f).getByRole('button', { name: 'Show all' }));
    expect(f.querySelectorAll('li')).toHaveLength(61);
  });
});

describe('the study set after an import', () => {
  let t: TestVault;
  beforeEach(() => {
    localStorage.clear();
    reloadAiPolicy();
    resetProvidersStatus();
    resetStatusRequest();
    t = openTestVault();
  });
  afterEach(() => {
    cleanup();
    t.cleanup();
  });

  it('offers the texts of the files written, not the copies without text', async () => {
    const bridge = installFakeBridge();
    bridge.handle('ai_providers_status', () => ({
      active: 'anthropic',
      selected: 'anthropic',
      providers: [{ id: 'anthropic', hasKey: true, model: null }],
    }));
    const file = (name: string, body: string) => ({ path: name, file: new File([body], name) });
    render(
      <ImportNotes
        incoming={[
          file('COMP1000 Week 3 lecture.txt', 'Stacks and queues'),
          file('COMP1000 board.png', 'png'),
        ]}
      />,
    );
    const button = await screen.findByRole('button', { name: 'Import 2' });
    fireEvent.click(button);
    expect(await screen.findByText('1 file, cards for you to approve into COMP1000/Revise')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Make a study set from these' })).toBeTruthy();
  });
});
