import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { installFakeBridge, installFakeSettings } from '../testing';
import type { StudyView } from './studyView';
import { storeMacWidgets } from './WidgetsSettings';
import { useWidgetFileWriter } from './WidgetFileWriter';
import type { WidgetSnapshot } from './widget';

const now = new Date(2026, 2, 10, 10, 0);
const hours = (h: number) => new Date(now.getTime() + h * 3_600_000).toISOString();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(now);
});
afterEach(() => {
  vi.useRealTimers();
});

function studyView(names: string[], units = ['KOLV3412']): StudyView {
  return {
    today: now,
    units: units.map((code) => ({ code })),
    assessments: names.map((name, i) => ({
      id: `a${i}`,
      unit: 'KOLV3412',
      name,
      due: hours(24 + i),
      status: 'todo',
    })),
    timetable: {
      events: [{ uid: 'c1', title: 'KOLV3412 Lecture', start: hours(2), end: hours(3), unit: 'KOLV3412' }],
    },
    unitTone: () => 'teal',
    canvasState: 'live',
    timetableError: null,
    vault: null,
    cardsDue: 4,
  };
}

const wait = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

/** Lets the settings read finish, so the writer's wait starts now. */
const settle = () => wait(0);

async function setup(stored: Record<string, unknown> = {}, first: StudyView | null = studyView(['Essay'])) {
  const bridge = installFakeBridge();
  const files = installFakeSettings(bridge, stored);
  const written: WidgetSnapshot[] = [];
  let fail = false;
  const write = vi.fn(async (s: WidgetSnapshot) => {
    if (fail) throw new Error('disk full');
    written.push(s);
  });
  function Writer({ view }: { view: StudyView | null }) {
    useWidgetFileWriter(view, write);
    return null;
  }
  const ui = render(<Writer view={first} />);
  await settle();
  return {
    bridge,
    files,
    written,
    write,
    failWrites: (on: boolean) => void (fail = on),
    show: (view: StudyView | null) => ui.rerender(<Writer view={view} />),
  };
}

test('the full record is written 1.5 seconds after the data settles, and only real changes are rewritten', async () => {
  const w = await setup();
  await wait(1499);
  expect(w.write).not.toHaveBeenCalled();
  await wait(1);
  expect(w.written).toHaveLength(1);
  expect(w.written[0]).toMatchObject({
    enabled: true,
    week: 'Week 3 of 13',
    cards: 4,
    classes: [{ title: 'Lecture', start: hours(2) }],
    due: [{ name: 'Essay' }],
  });

  // A sync that touches the data three times in a row causes one write, of the last.
  w.show(studyView(['Essay', 'Quiz']));
  await wait(1000);
  w.show(studyView(['Essay', 'Quiz', 'Exam']));
  await wait(1000);
  w.show(studyView(['Essay', 'Quiz', 'Exam', 'Lab report']));
  await wait(1500);
  expect(w.written).toHaveLength(2);
  expect(w.written[1].enabled && w.written[1].due.map((d) => d.name)).toEqual([
    'Essay',
    'Quiz',
    'Exam',
    'Lab report',
  ]);

  // The same data a minute later differs only in its time.
  await wait(60_000);
  w.show(studyView(['Essay', 'Quiz', 'Exam', 'Lab report']));
  await wait(5000);
  expect(w.written).toHaveLength(2);
});

test('switching the widgets off writes the disabled record; on again, the full one', async () => {
  const w = await setup();
  await wait(1500);
  await act(() => storeMacWidgets(false));
  await settle();
  await wait(1500);
  expect(w.written.at(-1)).toEqual({ v: 1, enabled: false, at: new Date(Date.now() - 1500).toISOString() });
  await act(() => storeMacWidgets(true));
  await settle();
  await wait(1500);
  expect(w.written.map((s) => s.enabled)).toEqual([true, false, true]);
});

test('with no units and the widgets on nothing is written', async () => {
  const w = await setup({}, studyView([], []));
  await wait(10_000);
  w.show(null);
  await wait(10_000);
  expect(w.write).not.toHaveBeenCalled();
});

test('a failed settings read counts as on', async () => {
  vi.resetModules();
  const bridge = installFakeBridge();
  installFakeSettings(bridge, { macWidgets: 'off' });
  bridge.handle('settings_defaults', () => {
    throw new Error('no defaults');
  });
  const { useWidgetFileWriter: fresh } = await import('./WidgetFileWriter');
  const write = vi.fn(async (_: WidgetSnapshot) => {});
  function Writer() {
    fresh(studyView(['Essay']), write);
    return null;
  }
  render(<Writer />);
  await settle();
  await wait(1500);
  expect(write.mock.calls.map(([s]) => s.enabled)).toEqual([true]);
});

test('when the units go away after a full write, the lists are emptied rather than left showing', async () => {
  const w = await setup();
  await wait(1500);
  w.show(null);
  await wait(1500);
  expect(w.written).toHaveLength(2);
  expect(w.written[1]).toMatchObject({ enabled: true, classes: [], due: [], week: 'Week 3 of 13' });
  expect(w.written[1]).toMatchObject({ cards: 0 });
  // Without units the lists stay empty, whatever the timetable still holds.
  w.show(studyView(['Essay'], []));
  await wait(1500);
  expect(w.written[2]).toMatchObject({ enabled: true, classes: [], due: [], cards: 4 });
});

test('a failed write is dropped and tried again at the next change', async () => {
  const w = await setup();
  w.failWrites(true);
  await wait(1500);
  expect(w.write).toHaveBeenCalledTimes(1);
  await wait(10_000);
  expect(w.write).toHaveBeenCalledTimes(1);
  w.failWrites(false);
  w.show(studyView(['Essay', 'Quiz']));
  await wait(1500);
  expect(w.written).toHaveLength(1);
});

test('outside the desktop app nothing is read or written', async () => {
  const write = vi.fn(async () => {});
  function Writer() {
    useWidgetFileWriter(studyView(['Essay']), write);
    return null;
  }
  render(<Writer />);
  await wait(5000);
  expect(write).not.toHaveBeenCalled();
});
