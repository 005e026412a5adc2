import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../../testing';
import { Walkthrough } from './Walkthrough';
import { WalkthroughSteps } from './WalkthroughSteps';
import { mountWalkthroughs } from './mount';

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('Walkthrough', () => {
  test('makes a player after mounting, a new one when the film changes, and cleans up on unmount', () => {
    const { container, rerender, unmount } = render(<Walkthrough flow="notes-folder" units={['A1', 'B2']} />);
    const host = container.querySelector('[data-slot="walkthrough"]')!;
    expect(host.getAttribute('data-flow')).toBe('notes-folder');
    rerender(<Walkthrough flow="claude-key" units={['A1', 'B2']} />);
    expect(host.getAttribute('data-flow')).toBe('claude-key');
    expect(host.querySelectorAll('.wt-screen')).toHaveLength(1);
    unmount();
    expect(host.innerHTML).toBe('');
  });
});

describe('mountWalkthroughs', () => {
  test('gives each marked element one player, with autoplay and loop from its attributes', () => {
    document.body.innerHTML =
      '<div id="a" data-walkthrough="timetable-ics" data-loop></div><div id="b" data-walkthrough="nope"></div>';
    mountWalkthroughs();
    mountWalkthroughs();
    const a = document.getElementById('a')!;
    expect(a.hasAttribute('data-wt-mounted')).toBe(true);
    expect(a.getAttribute('data-flow')).toBe('timetable-ics');
    expect(a.querySelectorAll('.wt-screen')).toHaveLength(1);
    expect(document.getElementById('b')!.getAttribute('data-flow')).toBe('canvas-token');
  });
});

describe('WalkthroughSteps', () => {
  const steps = ['Open the console.', 'Make a key named Lumora.'];
  const open = { url: 'https://platform.claude.com/settings/keys', action: 'Open the Claude Console' };

  test('a numbered list under its heading; no heading when none; no button without a link', () => {
    const { rerender } = render(<WalkthroughSteps steps={steps} />);
    expect(screen.getByRole('heading', { level: 2, name: 'How to get it' })).toBeInTheDocument();
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual(steps);
    expect(screen.queryByRole('button')).toBeNull();
    rerender(<WalkthroughSteps steps={steps} heading={null} open={open} />);
    expect(screen.queryByRole('heading')).toBeNull();
    expect(screen.getByRole('button', { name: 'Open the Claude Console' })).toBeInTheDocument();
  });

  test.each([
    ['opens in the browser: no status', 'opened', true, null],
    [
      'cannot open, the copy works',
      'failed',
      true,
      "Lumora couldn't open it, so the link is copied. Paste it into your browser.",
    ],
    [
      'cannot open, nor copy',
      'failed',
      false,
      "Lumora couldn't open it. Open your browser and follow the steps above.",
    ],
  ])('%s', async (_, opening, copies, text) => {
    const bridge = installFakeBridge({
      'plugin:opener|open_url': () => {
        if (opening === 'failed') throw new Error('no browser');
        return null;
      },
    });
    const write = vi.fn(async () => {
      if (!copies) throw new Error('denied');
    });
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: write }, configurable: true });
    render(<WalkthroughSteps steps={steps} open={open} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: open.action })));
    expect(bridge.callsTo('plugin:opener|open_url')).toHaveLength(1);
    expect(write).toHaveBeenCalledTimes(opening === 'failed' ? 1 : 0);
    if (text) expect(screen.getByRole('status')).toHaveTextContent(text);
    else expect(screen.queryByRole('status')).toBeNull();
  });

  test('an address that is not https is not opened and shows nothing', async () => {
    const bridge = installFakeBridge({ 'plugin:opener|open_url': () => null });
    render(<WalkthroughSteps steps={steps} open={{ url: 'http://example.com', action: 'Open it' }} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Open it' })));
    expect(bridge.calls).toHaveLength(0);
    expect(screen.queryByRole('status')).toBeNull();
  });
});
