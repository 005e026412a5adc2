import { render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installMatchMedia } from '../testing/media';
import { reducedMotionQuery } from '../ui/motion';
import { ConnectionsFlow, type FlowItem } from './ConnectionsFlow';

type Call = { el: Element; frames: Keyframe[]; options: KeyframeAnimationOptions };

const items = (timetable: FlowItem['state']): FlowItem[] => [
  { service: 'canvas', label: 'Canvas', state: 'connected' },
  { service: 'timetable', label: 'Timetable', state: timetable },
];

describe('a connection arriving in the diagram', () => {
  let calls: Call[];
  beforeEach(() => {
    calls = [];
    // jsdom lays nothing out; give every box a size so the curves exist.
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({
      x: 0,
      y: 0,
      left: 0,
      top: 0,
      right: 40,
      bottom: 40,
      width: 40,
      height: 40,
      toJSON: () => ({}),
    } as DOMRect);
    Element.prototype.animate = function (frames, options) {
      calls.push({ el: this, frames: frames as Keyframe[], options: options as KeyframeAnimationOptions });
      return { play() {}, pause() {}, cancel() {}, playState: 'running' } as unknown as Animation;
    };
  });
  afterEach(() => {
    vi.restoreAllMocks();
    delete (Element.prototype as Partial<Element>).animate;
  });

  test('the old state label fades out over 160 ms from 820 ms while the new one rises', () => {
    installMatchMedia();
    const view = render(<ConnectionsFlow items={items('off')} />);
    view.rerender(<ConnectionsFlow items={items('connected')} />);
    const old = view.container.querySelector('[data-flow-old-state="1"]');
    expect(old?.textContent).toBe('Not connected');
    expect(old?.getAttribute('aria-hidden')).toBe('true');
    const fade = calls.find((c) => c.el === old);
    expect(fade?.frames).toEqual([{ opacity: 1 }, { opacity: 0 }]);
    expect(fade?.options).toMatchObject({ duration: 160, delay: 820 });
    const rise = calls.find((c) => c.el.getAttribute('data-flow-state') === '1');
    expect(rise?.options).toMatchObject({ duration: 280, delay: 880 });
    // Canvas was connected all along: it does not arrive.
    expect(view.container.querySelector('[data-flow-old-state="0"]')).toBeNull();
  });

  test('with reduced motion a new connection simply shows Connected', () => {
    installMatchMedia({ [reducedMotionQuery]: true });
    const view = render(<ConnectionsFlow items={items('off')} />);
    view.rerender(<ConnectionsFlow items={items('connected')} />);
    expect(view.container.querySelector('[data-flow-old-state]')).toBeNull();
    expect(view.container.querySelector('[data-flow-state="1"]')?.textContent).toBe('Connected');
    expect(calls).toEqual([]);
  });
});
