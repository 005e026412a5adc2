import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../testing';
import { mount } from './mount';
import { nudgeMs, Orb, OrbGlyph } from './orb';

const commands = ['vessa_orb_drag', 'vessa_orb_drop', 'vessa_popover_toggle'];
const sent = (bridge: FakeBridge) =>
  bridge.calls.filter((c) => commands.includes(c.cmd)).map((c) => [c.cmd, c.args] as const);

async function orb() {
  const bridge = installFakeBridge(Object.fromEntries(commands.map((c) => [c, () => null])));
  render(<Orb />);
  const button = screen.getByRole('button', { name: 'Open Vessa' });
  return { bridge, button };
}

const at = (x: number, y: number, button = 0) => ({ screenX: x, screenY: y, button, pointerId: 1 });

describe('the orb under the pointer', () => {
  test('a press that moved 3 pixels toggles the popover and sends no drag', async () => {
    const { bridge, button } = await orb();
    fireEvent.pointerDown(button, at(100, 100));
    fireEvent.pointerMove(button, at(103, 100));
    fireEvent.pointerUp(button, at(103, 100));
    await act(async () => {});
    expect(sent(bridge)).toEqual([['vessa_popover_toggle', {}]]);
  });

  test('a press that moves 4 pixels drags with every further move and ends with a drop', async () => {
    const { bridge, button } = await orb();
    fireEvent.pointerDown(button, at(100, 100));
    fireEvent.pointerMove(button, at(100, 102));
    fireEvent.pointerMove(button, at(100, 104));
    fireEvent.pointerMove(button, at(101, 105));
    fireEvent.pointerUp(button, at(101, 105));
    await act(async () => {});
    expect(sent(bridge)).toEqual([
      ['vessa_orb_drag', { dx: 0, dy: 4 }],
      ['vessa_orb_drag', { dx: 1, dy: 1 }],
      ['vessa_orb_drop', {}],
    ]);
  });

  test('a cancel during a drag still drops', async () => {
    const { bridge, button } = await orb();
    fireEvent.pointerDown(button, at(0, 0));
    fireEvent.pointerMove(button, at(10, 0));
    fireEvent.pointerCancel(button, at(10, 0));
    await act(async () => {});
    expect(sent(bridge).map(([c]) => c)).toEqual(['vessa_orb_drag', 'vessa_orb_drop']);
  });

  test('a right-button press does nothing', async () => {
    const { bridge, button } = await orb();
    fireEvent.pointerDown(button, at(0, 0, 2));
    fireEvent.pointerMove(button, at(20, 0, 2));
    fireEvent.pointerUp(button, at(20, 0, 2));
    await act(async () => {});
    expect(sent(bridge)).toEqual([]);
  });

  test('the keyboard opens the popover', async () => {
    const { bridge, button } = await orb();
    fireEvent.click(button, { detail: 0 });
    await act(async () => {});
    expect(sent(bridge)).toEqual([['vessa_popover_toggle', {}]]);
  });
});

describe('nudges', () => {
  afterEach(() => vi.useRealTimers());

  test('two nudges a second apart pulse until 2400 ms after the second, each on a new element', async () => {
    vi.useFakeTimers();
    const { bridge } = await orb();
    await act(async () => {});
    const glyph = () => document.querySelector('[data-glyph]')!;
    expect(glyph().getAttribute('data-glyph')).toBe('breathing');
    act(() => bridge.emit('vessa://nudge'));
    const first = glyph();
    expect(first).toHaveClass('vessa-nudge');
    act(() => vi.advanceTimersByTime(1000));
    act(() => bridge.emit('vessa://nudge'));
    act(() => vi.advanceTimersByTime(nudgeMs - 1));
    expect(glyph().getAttribute('data-glyph')).toBe('nudge');
    act(() => vi.advanceTimersByTime(1));
    expect(glyph().getAttribute('data-glyph')).toBe('breathing');
    expect(glyph()).not.toBe(first);
  });
});

test.each([
  ['breathing', 'idle'],
  ['nudge', 'idle'],
  ['working', 'thinking'],
  ['searching', 'thinking'],
] as const)('the glyph in state %s shows the avatar %s', (state, avatar) => {
  render(<OrbGlyph state={state} size={36} />);
  const el = document.querySelector('[data-vessa-companion]') as HTMLElement;
  expect(el.dataset.vessaCompanion).toBe(avatar);
  expect(el.style.width).toBe('36px');
});

describe('mount', () => {
  afterEach(() => {
    document.documentElement.classList.remove('vessa-window');
    document.body.className = '';
    document.body.innerHTML = '';
  });

  test('without a root it does nothing', () => {
    document.body.innerHTML = '';
    expect(() => mount('orb')).not.toThrow();
    expect(document.documentElement).not.toHaveClass('vessa-window');
  });

  test('the orb mounts on a transparent page', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    await act(async () => mount('orb'));
    expect(document.documentElement).toHaveClass('vessa-window');
    expect(document.body).toHaveClass('vessa-window');
    expect(document.querySelector('[data-surface="orb"] button[aria-label="Open Vessa"]')).not.toBeNull();
  });
});
