import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installScrollThumbs } from './scrollThumbs';

// jsdom lays nothing out: give a list the sizes a browser would.
function list({ width = 200, height = 100, content = 400, parent = document.body } = {}) {
  const el = document.createElement('div');
  el.style.overflowY = 'auto';
  let top = 0;
  Object.defineProperties(el, {
    clientHeight: { value: height },
    scrollHeight: { value: content },
    clientWidth: { value: width },
    scrollWidth: { value: width },
    scrollTop: { get: () => top, set: (v: number) => (top = v) },
  });
  el.getBoundingClientRect = () =>
    ({ left: 0, top: 0, right: width, bottom: height, width, height, x: 0, y: 0 }) as DOMRect;
  parent.appendChild(el);
  return el;
}

const userScroll = (el: Element, to: number) => {
  document.dispatchEvent(new WheelEvent('wheel'));
  (el as HTMLElement).scrollTop = to;
  el.dispatchEvent(new Event('scroll'));
};
const thumb = (axis = 'y') => document.querySelector<HTMLElement>(`.scroll-thumb[data-axis="${axis}"]`);

let remove: () => void = () => {};
beforeEach(() => {
  vi.useFakeTimers();
  remove = installScrollThumbs(document);
});
afterEach(() => {
  remove();
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('installScrollThumbs', () => {
  test('installs once per document and removes everything again', () => {
    expect(document.documentElement).toHaveAttribute('data-scroll-thumbs', '');
    const again = installScrollThumbs(document);
    expect(document.querySelectorAll('.scroll-thumbs')).toHaveLength(1);
    again();
    expect(document.documentElement).toHaveAttribute('data-scroll-thumbs');
    remove();
    expect(document.documentElement).not.toHaveAttribute('data-scroll-thumbs');
    expect(document.querySelector('.scroll-thumbs')).toBeNull();
  });

  test('the container is hidden from assistive technology', () => {
    expect(document.querySelector('.scroll-thumbs')).toHaveAttribute('aria-hidden', 'true');
  });
});

describe('a list scrolled by the user', () => {
  test('shows its vertical thumb at the scroll position, fades it after 1000 ms and drops it 360 ms later', () => {
    const el = list();
    userScroll(el, 150);
    const y = thumb()!;
    expect(y).toHaveAttribute('data-on');
    // Track from 3 px below the top to 3 px above the bottom: 94 px; thumb 28 px; half way.
    expect(y.style.getPropertyValue('--track')).toBe('94px');
    expect(y.style.getPropertyValue('--at')).toBe('33px');
    expect(y.style.height).toBe('28px');
    expect(y.style.transform).toBe('translate(185px, 36px)');
    expect(thumb('x')!.hidden).toBe(true);
    vi.advanceTimersByTime(999);
    expect(y).toHaveAttribute('data-on');
    vi.advanceTimersByTime(1);
    expect(y).not.toHaveAttribute('data-on');
    expect(document.querySelector('.scroll-thumbs-clip')).not.toBeNull();
    vi.advanceTimersByTime(360);
    expect(document.querySelector('.scroll-thumbs-clip')).toBeNull();
  });

  test('a scroll the program makes shows nothing but moves a visible thumb', () => {
    const el = list();
    vi.advanceTimersByTime(700);
    el.scrollTop = 300;
    el.dispatchEvent(new Event('scroll'));
    expect(document.querySelector('.scroll-thumbs-clip')).toBeNull();

    userScroll(el, 0);
    vi.advanceTimersByTime(700);
    el.scrollTop = 300;
    el.dispatchEvent(new Event('scroll'));
    expect(thumb()!.style.getPropertyValue('--at')).toBe('66px');
  });

  test.each([
    ['a list 40 px wide', () => list({ width: 40 })],
    ['a track shorter than 28 px', () => list({ height: 30, content: 400 })],
  ])('%s gets no vertical thumb', (_, make) => {
    const el = make();
    userScroll(el, 10);
    expect(thumb()?.hasAttribute('data-on') ?? false).toBe(false);
  });

  test('an element inside data-scroll-thumb="off" never gets a thumb', () => {
    const off = document.createElement('section');
    off.setAttribute('data-scroll-thumb', 'off');
    document.body.appendChild(off);
    userScroll(list({ parent: off }), 50);
    expect(document.querySelector('.scroll-thumbs-clip')).toBeNull();
  });

  test('hovering the thumb keeps it shown; leaving hides it 1000 ms later', () => {
    const el = list();
    userScroll(el, 0);
    const y = thumb()!;
    y.dispatchEvent(new PointerEvent('pointerenter'));
    expect(y).toHaveAttribute('data-hot');
    vi.advanceTimersByTime(5000);
    expect(y).toHaveAttribute('data-on');
    y.dispatchEvent(new PointerEvent('pointerleave'));
    expect(y).not.toHaveAttribute('data-hot');
    vi.advanceTimersByTime(1000);
    expect(y).not.toHaveAttribute('data-on');
  });
});

test('dragging the thumb by the free length of its track scrolls from top to bottom', () => {
  const el = list();
  userScroll(el, 0);
  const y = thumb()!;
  y.dispatchEvent(
    new PointerEvent('pointerdown', { button: 0, clientY: 10, bubbles: true, cancelable: true }),
  );
  expect(document.documentElement).toHaveAttribute('data-scroll-dragging');
  // 94 px of track less the 28 px thumb leaves 66 px for 300 px of scrolling.
  y.dispatchEvent(new PointerEvent('pointermove', { clientY: 43 }));
  expect(el.scrollTop).toBe(150);
  y.dispatchEvent(new PointerEvent('pointermove', { clientY: 500 }));
  expect(el.scrollTop).toBe(300);
  y.dispatchEvent(new PointerEvent('pointermove', { clientY: -500 }));
  expect(el.scrollTop).toBe(0);
  y.dispatchEvent(new PointerEvent('pointerup', { clientY: -500 }));
  expect(document.documentElement).not.toHaveAttribute('data-scroll-dragging');
  expect(y).not.toHaveAttribute('data-hot');
});

test('pointing within 14 px of a scrollable edge reveals the thumb', () => {
  const el = list();
  const frames: FrameRequestCallback[] = [];
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => frames.push(cb));
  el.dispatchEvent(new PointerEvent('pointermove', { clientX: 150, clientY: 50, bubbles: true }));
  frames.splice(0).forEach((f) => f(0));
  expect(document.querySelector('.scroll-thumbs-clip')).toBeNull();
  el.dispatchEvent(new PointerEvent('pointermove', { clientX: 190, clientY: 50, bubbles: true }));
  el.dispatchEvent(new PointerEvent('pointermove', { clientX: 195, clientY: 50, bubbles: true }));
  expect(frames).toHaveLength(1);
  frames.splice(0).forEach((f) => f(0));
  expect(thumb()).toHaveAttribute('data-on');
});
