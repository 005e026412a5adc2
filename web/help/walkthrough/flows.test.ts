import { afterEach, describe, expect, test, vi } from 'vitest';
import { walkthroughContext } from './context';
import { walkthroughFlows } from './flows';
import { WalkthroughPlayer, type WalkthroughController } from './player';

let player: WalkthroughController | null = null;
let host: HTMLElement;

afterEach(() => {
  player?.destroy();
  player = null;
  host?.remove();
  vi.useRealTimers();
});

function show(flow: string, seconds = 0, values = {}) {
  host = document.createElement('div');
  document.body.append(host);
  player = WalkthroughPlayer(host, { flow, ...values });
  player.seek(seconds);
  const stage = host.querySelector('.wt-stage')!;
  return { stage, text: (key: string) => stage.querySelector(`[data-k="${key}"]`)?.textContent };
}

describe('the four films', () => {
  test.each(Object.entries(walkthroughFlows))(
    '%s: every key its timeline names is in its scene, chapters in order',
    (_, flow) => {
      const html = flow.scene(walkthroughContext());
      const keys = new Set([...html.matchAll(/data-k="([^"]+)"/g)].map((m) => m[1]));
      const named = [
        ...flow.cursor.map(([, p]) => p),
        ...flow.cam.map(([, , p]) => p),
        ...flow.rings.map(([, , k]) => k),
        ...Object.keys(flow.flags)
          .filter((f) => f.includes('.'))
          .map((f) => f.split('.')[0]),
        ...(flow.type?.(walkthroughContext()) ?? []).map(([, k]) => k),
      ]
        .filter((p): p is string => typeof p === 'string' && p !== 'centre')
        .map((p) => p.split(':')[0]);
      expect(named.filter((k) => !keys.has(k))).toEqual([]);
      const starts = flow.chapters.map(([s]) => s);
      expect(starts).toEqual([...starts].sort((a, b) => a - b));
      for (const [start, end] of flow.chapters) expect(end).toBeGreaterThan(start);
      expect(flow.chapters.at(-1)![1]).toBeLessThanOrEqual(flow.end);
    },
  );

  test('the token film with no host values: the default address, the six default units and the default term', () => {
    const { stage, text } = show('canvas-token');
    expect(text('url')).toBe('canvas.quenby.edu.au');
    const cards = [...stage.querySelectorAll('.cv-course')].map((c) => c.textContent);
    expect(cards).toEqual(
      ['KOLV3412', 'KOLV3957', 'MERQ3261', 'MERQ3705', 'MERQ3248', 'KOLV3416'].map(
        (u) => `${u}Semester 2, 2026`,
      ),
    );
    // The To Do list takes the third, second and first units.
    expect([...stage.querySelectorAll('.cv-todo li span')].map((s) => s.textContent)).toEqual([
      'MERQ3261 · Thu',
      'KOLV3957 · Fri',
      'KOLV3412 · Mon',
    ]);
  });

  test('the token film with the student’s university and sample units', () => {
    const units = ['31251', '41025', '31268', '48024', '32555', '31927'];
    const { stage, text } = show('canvas-token', 0, {
      canvasHost: 'canvas.uts.edu.au',
      units,
      term: 'Spring 2026',
    });
    expect(text('url')).toBe('canvas.uts.edu.au');
    expect(stage.querySelector('.cv-course')!.textContent).toBe('31251Spring 2026');
  });

  test('on 31 January the token expires on 1 May, and the calendar greys every later day', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2027, 0, 31, 12));
    const { stage, text } = show('canvas-token', 17);
    expect(stage.querySelector('.wt-cal-head')!.textContent).toContain('May 2027');
    expect(text('day')).toBe('1');
    const days = [...stage.querySelectorAll('.wt-cal-grid span')].filter((s) => s.textContent);
    expect(days).toHaveLength(31);
    expect(days.slice(1).every((d) => d.classList.contains('is-late'))).toBe(true);
    // 1 May 2027 is a Saturday: five empty cells before it.
    expect(stage.querySelectorAll('.wt-cal-grid span:empty')).toHaveLength(5);
    expect(text('date-text')).toBe('1 May 2027');
    expect(text('day')).toBe('1');
    expect(stage.querySelector('[data-k="day"]')!.classList.contains('is-on')).toBe(true);
  });

  test('in the key film the browser comes back after the product window, on billing scrolled to the limit', () => {
    const { stage, text } = show('claude-key', 29);
    expect(stage.classList.contains('on-lumora')).toBe(false);
    expect(stage.classList.contains('on-billing')).toBe(true);
    expect(stage.classList.contains('on-keys')).toBe(false);
    expect(text('url')).toBe('platform.claude.com/settings/billing');
    expect((stage.querySelector('[data-scroll="bill"]') as HTMLElement).style.transform).toBe(
      'translateY(-236px)',
    );
  });

  test('the timetable film names the default university’s service and types the demo link', () => {
    const { text } = show('timetable-ics', 20);
    expect(host.getAttribute('aria-label')).toMatch(
      /^How to subscribe to your Quenby Timetable and add it to Lumora\./,
    );
    expect(text('url')).toBe('timetable.quenby.edu.au');
    expect(text('t-field-text')).toBe('webcal://timetable.example.com/DEMO.ics');
    player!.seek(1);
    expect(host.querySelector('.wt-caption')!.textContent).toBe(
      'Sign in to Quenby Timetable at timetable.quenby.edu.au.',
    );
  });
});
