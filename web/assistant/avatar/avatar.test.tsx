import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installMatchMedia } from '../../testing/media';
import { restAfterMs } from '../../ui/activity';
import { reducedMotionQuery } from '../../ui/motion';
import { mayQuip, quipList, saidKey, takeQuip } from './quips';
import { stepOfText, thinkingOrder, typingDelay } from './thinking';
import { ThinkingLines } from './ThinkingLines';
import { gazeOf, VessaAvatar } from './VessaAvatar';
import { VessaButton } from './VessaButton';

/** A fixed sequence in place of Math.random. */
const seeded = (...values: number[]) => {
  let i = 0;
  return () => values[i++ % values.length];
};

beforeEach(() => {
  localStorage.clear();
  installMatchMedia();
});
afterEach(() => vi.useRealTimers());

describe('thinking lines', () => {
  it('put the first label first, then alternate playful and plain phrases', () => {
    // With every draw 0 the shuffle rotates the list by one.
    expect(thinkingOrder('ask', 'Reading your notes…', seeded(0))).toEqual([
      'Reading your notes',
      'Doodling in the margins',
      'Thinking',
      'Finding a free desk in Brenlow',
      'Cross-referencing furiously',
      'Brewing a thought',
      'Consulting the syllabus',
    ]);
  });

  it('do not repeat a first label that is one of the phrases', () => {
    const order = thinkingOrder('summary', 'Writing your summary...', seeded(0.99));
    expect(order.filter((p) => p === 'Writing your summary')).toHaveLength(1);
    expect(order).toHaveLength(5);
  });

  it.each([
    ['T', 0, 46],
    ['Thinking', 1, 46 + (29 % 26)],
    ['Thinking', 5, 46 + ((5 * 29) % 26)],
    ['Be quick', 3, 92],
  ])('type %j at %d after %d ms', (phrase, index, ms) => {
    expect(typingDelay(phrase, index)).toBe(ms);
  });

  it('type a phrase out, hold it, and move to the next', () => {
    vi.useFakeTimers();
    const { container } = render(
      <ThinkingLines kind="missed" first="Reading the slide…" random={seeded(0)} />,
    );
    const line = () => container.querySelector('.thinking-line')!.textContent;
    expect(line()).toBe('');
    // Each step's timer is set once the step before has drawn, so time moves a millisecond at a time.
    const wait = (ms: number) => {
      for (let i = 0; i < ms; i++) act(() => vi.advanceTimersByTime(1));
    };
    wait(45);
    expect(line()).toBe('');
    wait(1);
    expect(line()).toBe('R');
    const typing = [...'Reading the slide'].reduce((ms, _, i) => ms + typingDelay('Reading the slide', i), 0);
    wait(typing - 46);
    expect(line()).toBe('Reading the slide');
    wait(260);
    expect(line()).toBe('Reading the slide…');
    wait(1500);
    expect(container.querySelector('.thinking-line')!.hasAttribute('data-leaving')).toBe(true);
    // The next phrase is the first of the shuffled playful ones.
    wait(240 + 46);
    expect(line()).toBe('M');
    expect(screen.getByText('Reading the slide…', { selector: '.sr-only' })).toBeTruthy();
  });

  it('show the first phrase whole and still when motion is reduced', () => {
    installMatchMedia({ [reducedMotionQuery]: true });
    vi.useFakeTimers();
    const { container } = render(<ThinkingLines first="Getting it ready…" />);
    act(() => vi.advanceTimersByTime(10_000));
    expect(container.querySelector('.thinking-line')!.textContent).toBe('Getting it ready…');
  });

  it('count steps', () => {
    expect([stepOfText(0, 3), stepOfText(5, 3)]).toEqual(['1 of 3', '3 of 3']);
  });
});

describe('quips', () => {
  const friday = (h: number, m: number, day = 12) => new Date(2026, 5, day, h, m);

  it('run late-night, week and Friday lines in order, once a day each', () => {
    const moment = { now: friday(23, 30), week: 12, firstName: 'Sam' };
    expect(takeQuip(moment)).toBe("It's late. Tomorrow-you says thanks for sleeping.");
    expect(takeQuip(moment)).toBe('Week 12. The home stretch.');
    expect(takeQuip(moment)).toBe('Friday. Nearly there.');
    expect(takeQuip(moment)).toBe('Ask me anything about your units.');
    expect(JSON.parse(localStorage.getItem(saidKey)!).date).toBe('2026-06-12');
    expect(takeQuip({ ...moment, now: new Date(2026, 5, 13, 9, 0) })).toBe('Morning, Sam.');
  });

  it('greet by the hour and week of the moment', () => {
    expect(quipList({ now: new Date(2026, 5, 8, 14, 0), week: 3, firstName: null }).slice(0, 3)).toEqual([
      'Afternoon.',
      "Week 3. You've got this.",
      'New week, clean slate.',
    ]);
    expect(quipList({ now: new Date(2026, 5, 9, 19, 0), week: null, firstName: 'Ana' })[0]).toBe(
      'Evening, Ana.',
    );
    expect(quipList({ now: new Date(2026, 5, 9, 3, 59), week: null, firstName: 'Ana' })[0]).toMatch(
      /^It's late/,
    );
  });

  it('end when every quip of the day was said', () => {
    const moment = { now: new Date(2026, 5, 9, 10, 0), week: null, firstName: null };
    while (takeQuip(moment));
    expect(takeQuip(moment)).toBeNull();
  });

  const open = { visible: true, busy: false, sinceShown: 200_000, sinceQuip: null, sinceKey: null };
  it.each([
    ['all clear', open, true],
    ['a key pressed 10 s ago', { ...open, sinceKey: 10_000 }, false],
    ['a key pressed 20 s ago', { ...open, sinceKey: 20_000 }, true],
    ['a quip 5 minutes ago', { ...open, sinceQuip: 300_000 }, false],
    ['the button new', { ...open, sinceShown: 100_000 }, false],
    ['something busy', { ...open, busy: true }, false],
    ['the window hidden', { ...open, visible: false }, false],
  ])('with %s: %s', (_what, gate, may) => {
    expect(mayQuip(gate)).toBe(may);
  });

  it('are said by the button, and a key press delays them', () => {
    vi.useFakeTimers();
    let t = 0;
    const now = () => t;
    render(
      <VessaButton open={false} onToggle={() => {}} onPage={false} pending={false} noAi={false} now={now} />,
    );
    t = 170_000;
    fireEvent.keyDown(window, { key: 'a' });
    t = 180_000;
    act(() => vi.advanceTimersByTime(180_000));
    expect(document.querySelector('.vessa-quip')).toBeNull();
    t = 210_000;
    act(() => vi.advanceTimersByTime(30_000));
    expect(document.querySelector('.vessa-quip')?.textContent).toMatch(
      /^(Morning|Afternoon|Evening|It's late)/,
    );
    act(() => vi.advanceTimersByTime(5000));
    expect((document.querySelector('.vessa-quip') as HTMLElement).dataset.leaving).toBe('true');
    act(() => vi.advanceTimersByTime(260));
    expect(document.querySelector('.vessa-quip')).toBeNull();
  });
});

describe('the avatar', () => {
  it('is a glyph below 24 pixels that never follows the pointer', () => {
    const { container } = render(<VessaAvatar size={20} state="thinking" />);
    const el = container.querySelector('.vessa-avatar') as HTMLElement;
    expect(el.dataset.glyph).toBe('true');
    expect(el.getAttribute('aria-hidden')).toBe('true');
    expect(el.querySelector('linearGradient, .vessa-dots')).toBeNull();
    fireEvent.pointerMove(window, { clientX: 500, clientY: 500 });
    expect(el.style.getPropertyValue('--vessa-gaze-x')).toBe('');
  });

  it('is drawn in full from 24 pixels with its state and hue', () => {
    const { container } = render(<VessaAvatar size={28} state="thinking" hue="navy" />);
    const el = container.querySelector('.vessa-avatar') as HTMLElement;
    expect(el.dataset.glyph).toBeUndefined();
    expect(el.dataset.vessaState).toBe('thinking');
    expect(el.dataset.hue).toBe('navy');
    expect(
      [...el.querySelectorAll('linearGradient stop')].slice(0, 4).map((s) => s.getAttribute('stop-color')),
    ).toEqual(['#4E1A24', '#8E2C3D', '#C24A5C', '#E9A383']);
    expect(el.querySelectorAll('.vessa-dots circle')).toHaveLength(3);
  });

  it('rests once the app is left alone, wakes on input, and keeps moving while it works', () => {
    vi.useFakeTimers();
    const { container, rerender } = render(<VessaAvatar size={28} />);
    const el = container.querySelector('.vessa-avatar') as HTMLElement;
    expect(el.dataset.resting).toBeUndefined();
    act(() => vi.advanceTimersByTime(restAfterMs - 1000));
    // Input part way keeps it moving for the whole rest time again.
    fireEvent.keyDown(window, { key: 'a' });
    act(() => vi.advanceTimersByTime(restAfterMs - 1));
    expect(el.dataset.resting).toBeUndefined();
    act(() => vi.advanceTimersByTime(1));
    expect(el.dataset.resting).toBe('true');
    fireEvent.pointerMove(window, { clientX: 10, clientY: 10 });
    expect(el.dataset.resting).toBeUndefined();
    act(() => vi.advanceTimersByTime(restAfterMs));
    expect(el.dataset.resting).toBe('true');
    rerender(<VessaAvatar size={28} state="thinking" />);
    expect(el.dataset.resting).toBeUndefined();
  });

  it.each([
    [
      { x: 0, y: 0 },
      { x: 110, y: 0 },
      { x: '0.500', y: '0.000' },
    ],
    [
      { x: 0, y: 0 },
      { x: 0, y: -1000 },
      { x: '0.000', y: '-1.000' },
    ],
    [
      { x: 0, y: 0 },
      { x: 300, y: 400 },
      { x: '0.600', y: '0.800' },
    ],
  ])('looks from %o towards %o as %o', (centre, pointer, gaze) => {
    expect(gazeOf(centre, pointer)).toEqual(gaze);
  });
});

describe('the button', () => {
  it('names its working state and is absent in No-AI mode', () => {
    const props = { open: false, onToggle: () => {}, onPage: false, noAi: false };
    const { rerender, container } = render(<VessaButton {...props} pending />);
    const button = screen.getByRole('button', { name: /Ask Vessa/ });
    expect(button.title).toBe('Vessa is working. Ask Vessa (Ctrl+J)');
    expect(button.getAttribute('aria-controls')).toBe('agent-panel');
    expect(container.querySelector('[data-vessa-state="thinking"]')).toBeTruthy();
    rerender(<VessaButton {...props} pending={false} open />);
    expect(container.querySelector('[data-vessa-state="listening"]')).toBeTruthy();
    rerender(<VessaButton {...props} pending={false} noAi />);
    expect(screen.queryByRole('button')).toBeNull();
  });
});
