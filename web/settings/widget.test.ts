import { describe, expect, test } from 'vitest';
import { installFakeBridge } from '../testing';
import {
  buildWidgetSnapshot,
  classLabel,
  clipText,
  disabledWidgetSnapshot,
  nextUpLabel,
  relativeDayLabel,
  widgetSnapshotKey,
  writeWidgetFile,
  type WidgetAssessment,
  type WidgetEvent,
} from './widget';

const now = new Date(2026, 2, 10, 10, 0); // Tue 10 Mar 2026, 10am
const at = (hours: number) => new Date(now.getTime() + hours * 3_600_000).toISOString();
const tone = (unit: string) => (unit === 'KOLV3412' ? 'teal' : null);

const klass = (title: string, from: number, to: number, extra: Partial<WidgetEvent> = {}): WidgetEvent => ({
  title,
  start: at(from),
  end: at(to),
  unit: 'KOLV3412',
  ...extra,
});

const item = (name: string, dueIn: number, extra: Partial<WidgetAssessment> = {}): WidgetAssessment => ({
  unit: 'KOLV3412',
  name,
  due: at(dueIn),
  status: 'todo',
  ...extra,
});

describe('the enabled record', () => {
  test('classes: under way counts, ended does not; the week ahead only; sorted and at most six', () => {
    const events = [
      klass('KOLV3412 Lecture', -1, 10 / 60),
      klass('KOLV3412 Studio', -2, -1 / 60),
      klass('KOLV3412', 24 * 7 + 1, 24 * 7 + 2),
      klass('Holiday', 0, 24, { allDay: true }),
      klass('Club night', 5, 6, { unit: null }),
      klass('Broken', 3, 4, { start: 'soon' }),
      ...[6, 2, 5, 3, 4].map((h) => klass(`KOLV3412 Studio ${h}`, h, h + 1)),
      klass('KOLV3412', 24 * 7, 24 * 7 + 1, { where: '  Room\n  4.12,   Hall ' }),
    ];
    const snap = buildWidgetSnapshot(now, events, [], tone, 0, 'Week 3 of 13');
    expect(snap.classes.map((c) => [c.title, c.start])).toEqual([
      ['Lecture', at(-1)],
      ['Studio 2', at(2)],
      ['Studio 3', at(3)],
      ['Studio 4', at(4)],
      ['Studio 5', at(5)],
      ['Studio 6', at(6)],
    ]);
    expect(snap.classes[0]).toEqual({
      unit: 'KOLV3412',
      title: 'Lecture',
      where: null,
      start: at(-1),
      end: at(10 / 60),
      color: { light: '#12785E', dark: '#52E0BD' },
    });
    const late = buildWidgetSnapshot(now, events.slice(-1), [], () => null, 0, '');
    expect(late.classes).toEqual([
      {
        unit: 'KOLV3412',
        title: 'Class',
        where: 'Room 4.12, Hall',
        start: at(168),
        end: at(169),
        color: null,
      },
    ]);
  });

  test('items due: at most 12 hours overdue and 21 days ahead, open ones only, heavier first on a tie', () => {
    const assessments = [
      item('Due 11 hours ago', -11),
      item('Due 13 hours ago', -13),
      item('Due in 22 days', 22 * 24),
      item('Due in 21 days', 21 * 24),
      item('Submitted', 5, { status: 'submitted' }),
      item('No date', 5, { due: null }),
      item('Light', 48, { weight: 10 }),
      item('Unweighted', 48),
      item('Heavy', 48, { weight: 40, status: 'doing' }),
      item('x'.repeat(61), 72),
    ];
    const snap = buildWidgetSnapshot(now, null, assessments, tone, 0, '');
    expect(snap.due.map((d) => d.name)).toEqual([
      'Due 11 hours ago',
      'Heavy',
      'Light',
      'Unweighted',
      `${'x'.repeat(59)}…`,
    ]);
    expect(snap.due[1]).toEqual({
      unit: 'KOLV3412',
      name: 'Heavy',
      due: at(48),
      weight: 40,
      color: { light: '#12785E', dark: '#52E0BD' },
    });
    expect('weight' in snap.due[3]).toBe(false);
  });

  test('the record: version, time, week, and the cards due as a whole number of at least 0', () => {
    expect(buildWidgetSnapshot(now, [], [], tone, 2.6, 'Week 3 of 13')).toEqual({
      v: 1,
      enabled: true,
      at: now.toISOString(),
      week: 'Week 3 of 13',
      classes: [],
      due: [],
      cards: 3,
    });
    expect(buildWidgetSnapshot(now, [], [], tone, -4, '').cards).toBe(0);
    expect(disabledWidgetSnapshot(now)).toEqual({ v: 1, enabled: false, at: now.toISOString() });
  });

  test('records that differ only in their time compare the same', () => {
    const later = new Date(now.getTime() + 60_000);
    expect(widgetSnapshotKey(disabledWidgetSnapshot(now))).toBe(
      widgetSnapshotKey(disabledWidgetSnapshot(later)),
    );
  });
});

describe('labels', () => {
  test.each([
    ['KOLV3412 Workshop', 'KOLV3412', 'Tutorial'],
    ['KOLV3412', 'KOLV3412', 'Class'],
    ['kolv3412 - Seminar:', 'KOLV3412', 'Seminar'],
    ['Lab, KOLV3412', 'KOLV3412', 'Tutorial'],
    ['KOLV3412 Lecture 2', 'KOLV3412', 'Lecture'],
    ['Tut 3', 'KOLV3412', 'Tut 3'],
    ['KOLV34120 Studio', 'KOLV3412', 'KOLV34120 Studio'],
    ['  Studio  ', null, 'Studio'],
  ])('classLabel(%j, %j) is %j', (title, unit, want) => {
    expect(classLabel(title, unit)).toBe(want);
  });

  test('clipText collapses white space and cuts a 45-character title to 39 and "…"', () => {
    const title = 'A'.repeat(45);
    expect(clipText(title, 40)).toBe(`${'A'.repeat(39)}…`);
    expect(clipText(' a \n\t b ', 40)).toBe('a b');
    expect(clipText('A'.repeat(40), 40)).toBe('A'.repeat(40));
  });

  test('relative days and next-up lines', () => {
    const day = (n: number, h = 9, m = 0) => new Date(2026, 2, 10 + n, h, m);
    expect([0, 1, 6, 7, -1].map((n) => relativeDayLabel(now, day(n)))).toEqual([
      'today',
      'Wed',
      'Mon',
      'Tue 17 Mar',
      'Mon 9 Mar',
    ]);
    expect(nextUpLabel(now, null)).toBeUndefined();
    expect(nextUpLabel(now, { kind: 'assessment', title: 'Essay', at: day(2), overdue: false })).toBe(
      'Essay · Thu',
    );
    expect(nextUpLabel(now, { kind: 'assessment', title: 'Essay', at: day(-1), overdue: true })).toBe(
      'Essay · overdue',
    );
    expect(
      nextUpLabel(now, { kind: 'class', title: 'KOLV3412 Lecture', at: day(0, 14, 30), unit: 'KOLV3412' }),
    ).toBe('Lecture 2:30pm');
    expect(nextUpLabel(now, { kind: 'class', title: 'KOLV3412 Lab', at: day(1, 9), unit: 'KOLV3412' })).toBe(
      'Tutorial Wed 9am',
    );
  });
});

test('the file is written whole in one write, its folder made when missing', async () => {
  const files = new Map<string, string>();
  const dirs = new Set<string>();
  const bridge = installFakeBridge({
    'plugin:fs|exists': (a) => dirs.has((a as { path: string }).path),
    'plugin:fs|mkdir': (a) => void dirs.add((a as { path: string }).path),
    'plugin:fs|write_text_file': (a) => {
      const { path, data } = a as { path: string; data: string };
      files.set(path, data);
    },
  });
  await writeWidgetFile(disabledWidgetSnapshot(now));
  await writeWidgetFile(disabledWidgetSnapshot(now));
  expect([...files.keys()]).toEqual(['widgets/widget.json']);
  expect(JSON.parse(files.get('widgets/widget.json')!)).toEqual(disabledWidgetSnapshot(now));
  expect(files.get('widgets/widget.json')!.endsWith('}\n')).toBe(true);
  expect(bridge.callsTo('plugin:fs|mkdir')).toEqual([
    { path: 'widgets', options: { baseDir: 'AppData', recursive: true } },
  ]);
  // A fixed temporary name would be shared by every writer; the back end makes one per write.
  expect(bridge.callsTo('plugin:fs|write_text_file')).toHaveLength(2);
  expect(bridge.callsTo('plugin:fs|rename')).toEqual([]);
});
