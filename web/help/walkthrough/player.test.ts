import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installMatchMedia, installObservers, type FakeMedia, type FakeObservers } from '../../testing';
import { reducedMotionQuery } from '../../ui/motion';
import { WalkthroughPlayer, type WalkthroughController, type WalkthroughOptions } from './player';

let media: FakeMedia;
let observers: FakeObservers;
let host: HTMLElement;
let player: WalkthroughController | null;

const realIO = window.IntersectionObserver;
const realRO = window.ResizeObserver;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  media = installMatchMedia();
  observers = installObservers();
  host = document.createElement('div');
  host.className = 'own';
  document.body.append(host);
  player = null;
});

afterEach(() => {
  player?.destroy();
  host.remove();
  vi.useRealTimers();
  window.IntersectionObserver = realIO;
  window.ResizeObserver = realRO;
  setVisibility('visible');
});

const viewport = () => host.querySelector('.wt-viewport')!;
const caption = () => host.querySelector('.wt-caption')!.textContent;
const ringOpacity = () => (host.querySelector('.wt-ring') as HTMLElement).style.opacity;
const button = (name: string) => host.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`);
const run = (seconds: number) => vi.advanceTimersByTime(seconds * 1000);

function setVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}

function create(options: WalkthroughOptions = {}, inView = true) {
  player = WalkthroughPlayer(host, { flow: 'canvas-token', ...options });
  if (inView) observers.intersect(viewport(), true, 1);
  return player;
}

describe('setting up and tearing down', () => {
  test('the host is named and marked; an unknown flow plays the token film; destroy leaves it as it was', () => {
    create({ flow: 'no-such-film' });
    expect(host.classList.contains('wt')).toBe(true);
    expect(host.getAttribute('data-flow')).toBe('canvas-token');
    expect(host.getAttribute('role')).toBe('group');
    expect(host.getAttribute('aria-label')).toBe(
      'How to make a Canvas access token and connect it to Lumora. A 34 second walkthrough with captions.',
    );
    expect(caption()).toBe('In Canvas, choose Account at the top left.');
    expect(host.querySelector('.wt-poster-len')!.textContent).toBe('34 sec');
    const dots = [...host.querySelectorAll('.wt-dot')];
    expect(dots).toHaveLength(10);
    expect(dots[0].getAttribute('aria-label')).toBe(
      'Step 1 of 10: In Canvas, choose Account at the top left.',
    );
    expect(dots.map((d) => d.getAttribute('tabindex'))).toEqual(['0', ...Array(9).fill('-1')]);

    player!.destroy();
    player = null;
    expect(host.innerHTML).toBe('');
    expect(host.className).toBe('own');
    expect(host.getAttributeNames()).toEqual(['class']);
  });

  test('captions are announced only after a control was used', () => {
    create();
    const text = host.querySelector('.wt-caption')!;
    expect(text.hasAttribute('aria-live')).toBe(false);
    button('Play')!.click();
    expect(text.getAttribute('aria-live')).toBe('polite');
  });

  test('a field with no text to begin with shows its placeholder; typed text comes in at its rate', () => {
    const c = create();
    const purpose = host.querySelector('[data-k="purpose-text"]')!;
    expect(purpose.textContent).toBe('');
    c.seek(12.3 + 3 / 9 + 0.01);
    expect(purpose.textContent).toBe('Lum');
    c.seek(30);
    expect(purpose.textContent).toBe('Lumora');
    expect(host.querySelector('[data-k="url"]')!.textContent).toBe('canvas.quenby.edu.au/profile/settings');
    c.seek(1);
    expect(host.querySelector('[data-k="url"]')!.textContent).toBe('canvas.quenby.edu.au');
    expect(purpose.textContent).toBe('');
  });
});

describe('playing', () => {
  test('a film plays to its end once, calls onDone once, and starts again from 0 when played after it', () => {
    const onDone = vi.fn();
    const c = create({ onDone });
    c.play();
    expect(button('Pause')).not.toBeNull();
    run(0.5);
    c.seek(32.5);
    c.play();
    run(1.5);
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(host.classList.contains('is-ended')).toBe(true);
    expect(button('Replay')).not.toBeNull();
    expect(host.querySelector('.wt-poster-text')!.textContent).toBe('Replay');
    run(5);
    expect(onDone).toHaveBeenCalledTimes(1);

    c.play();
    run(0.5);
    expect(caption()).toBe('In Canvas, choose Account at the top left.');
    c.seek(33);
    c.play();
    run(1);
    expect(onDone).toHaveBeenCalledTimes(2);
  });

  test('a looping film goes round and never calls onDone', () => {
    const onDone = vi.fn();
    const c = create({ onDone, loop: true });
    c.seek(33);
    c.play();
    run(1);
    expect(onDone).not.toHaveBeenCalled();
    expect(host.classList.contains('is-playing')).toBe(true);
    expect(caption()).toBe('In Canvas, choose Account at the top left.');
  });

  test('a page hidden for a minute resumes where it was, not a minute later', () => {
    const c = create();
    c.play();
    run(4);
    expect(caption()).toBe('Then choose Settings.');
    setVisibility('hidden');
    expect(host.classList.contains('is-playing')).toBe(false);
    run(60);
    setVisibility('visible');
    expect(host.classList.contains('is-playing')).toBe(true);
    run(0.5);
    expect(caption()).toBe('Then choose Settings.');
  });

  test('autoplay waits until 35% is in view; leaving pauses, coming back resumes', () => {
    create({ autoPlay: true }, false);
    observers.intersect(viewport(), true, 0.2);
    run(1);
    expect(host.classList.contains('is-fresh')).toBe(true);
    observers.intersect(viewport(), true, 0.6);
    expect(host.classList.contains('is-playing')).toBe(true);
    run(4);
    observers.intersect(viewport(), false, 0);
    expect(host.classList.contains('is-playing')).toBe(false);
    run(30);
    observers.intersect(viewport(), true, 1);
    expect(host.classList.contains('is-playing')).toBe(true);
    expect(caption()).toBe('Then choose Settings.');
  });

  test('a dot jumps to its chapter; arrows, Home and End on a focused dot move and take the focus', () => {
    create();
    const dots = [...host.querySelectorAll<HTMLButtonElement>('.wt-dot')];
    dots[3].click();
    expect(caption()).toBe('Choose + New Access Token.');
    dots[3].focus();
    dots[3].dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
    expect(caption()).toBe('For Purpose, type Lumora.');
    expect(document.activeElement).toBe(dots[4]);
    dots[4].dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true }));
    expect(document.activeElement).toBe(dots[9]);
    dots[9].dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true }));
    expect(caption()).toBe('In Canvas, choose Account at the top left.');
    expect(dots[0].getAttribute('aria-current')).toBe('step');
  });

  test('seek pauses and clamps into the film', () => {
    const c = create();
    c.play();
    c.seek(Number.NaN);
    expect(host.classList.contains('is-playing')).toBe(false);
    expect(caption()).toBe('In Canvas, choose Account at the top left.');
    c.seek(999);
    expect(caption()).toBe("Choose Connect. You're connected as Alex.");
    expect(host.classList.contains('is-ended')).toBe(false);
  });

  test('a narrow film zooms harder', () => {
    const zoomAt = (width: number) => {
      observers.resize(viewport(), { width, height: width * 0.625 });
      player!.seek(2.3);
      return (host.querySelector('.wt-cam') as HTMLElement).style.transform.match(/scale\(([\d.]+)\)/)![1];
    };
    create();
    expect(zoomAt(800)).toBe('1.5000');
    expect(zoomAt(500)).toBe('1.6250');
    expect(zoomAt(400)).toBe('1.8000');
  });
});

describe('reduced motion', () => {
  test('the film shows the first chapter’s still, never plays by itself, and steps with Previous and Next', () => {
    media.set(reducedMotionQuery, true);
    const c = create({ autoPlay: true });
    expect(host.classList.contains('is-still')).toBe(true);
    expect(host.classList.contains('is-playing')).toBe(false);
    // The still is the first chapter's own end, where the avatar's ring is full.
    expect(ringOpacity()).toBe('1');
    expect(host.querySelector('.wt-count')!.textContent).toBe('Step 1 of 10');
    expect(button('Previous step')!.disabled).toBe(true);
    c.play();
    run(5);
    expect(host.classList.contains('is-playing')).toBe(false);
    expect(caption()).toBe('In Canvas, choose Account at the top left.');

    button('Next step')!.click();
    expect(caption()).toBe('Then choose Settings.');
    expect(host.querySelector('.wt-count')!.textContent).toBe('Step 2 of 10');
    expect(button('Previous step')!.disabled).toBe(false);
    c.goTo(99);
    expect(button('Next step')!.disabled).toBe(true);
    const fills = [...host.querySelectorAll<HTMLElement>('.wt-dot-fill')].map((f) => f.style.transform);
    expect(fills.every((t) => t === 'scaleX(1)')).toBe(true);
    run(5);
    expect(host.classList.contains('is-playing')).toBe(false);
  });

  test('switching it on while playing pauses at the end of the chapter in progress', () => {
    const c = create();
    c.play();
    run(1);
    expect(ringOpacity()).toBe('0');
    media.set(reducedMotionQuery, true);
    expect(host.classList.contains('is-playing')).toBe(false);
    expect(host.classList.contains('is-still')).toBe(true);
    expect(ringOpacity()).toBe('1');
    media.set(reducedMotionQuery, false);
    run(2);
    expect(host.classList.contains('is-playing')).toBe(false);
  });
});
