import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import type { ZazValue } from '../study/data/ZazProvider';
import { openSemester, type Semester } from './testing/semesterFixture';
import { AnnouncementsCard, outlineRows, whatToDoNow } from './UnitOverviewCards';
import { UnitOverview } from './UnitRoute';
import { unitNotesOf } from './unitRules';

let semester: Semester | null = null;
afterEach(() => {
  cleanup();
  semester?.cleanup();
  semester = null;
});

const now = new Date(2026, 2, 18, 10); // Wednesday of week 4
const inHours = (h: number) => new Date(now.getTime() + h * 3_600_000).toISOString();
const task = (id: string, hours: number | null, extra: Partial<Assessment> = {}): Assessment => ({
  id,
  unit: 'MERQ3243',
  name: id,
  due: hours === null ? null : inHours(hours),
  weight: 10,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...extra,
});
const lectureNotes = (weeks: number[]) =>
  unitNotesOf(
    weeks.map((w) => ({
      path: `MERQ3243/Lectures/Week 0${w}/notes.md`,
      title: 'Lecture notes',
      mtime: 1,
      text: 'Written.',
    })),
    'MERQ3243',
  );
const allWritten = lectureNotes([1, 2, 3, 4]);

describe('what to do now', () => {
  test.each([
    [
      'an assignment due within 48 hours',
      [task('essay', 30), task('exam', 20, { kind: 'exam' })],
      allWritten,
      0,
      'assignments',
    ],
    [
      'an exam within 48 hours',
      [task('exam', 40, { kind: 'exam' }), task('essay', 100)],
      allWritten,
      0,
      'exams',
    ],
    ['cards due', [task('essay', 100)], lectureNotes([1]), 3, 'exams'],
    ['a week to write up', [task('essay', 100)], lectureNotes([1, 2]), 0, 'notes'],
    ['an assignment within two weeks', [task('essay', 300)], allWritten, 0, 'assignments'],
    [
      'nothing at all',
      [task('essay', 500), task('done', 10, { status: 'submitted' })],
      allWritten,
      0,
      'notes',
    ],
  ] as const)('%s leads', (_, rows, notes, cards, primary) => {
    expect(whatToDoNow(rows, notes, cards, now).primary).toBe(primary);
  });

  test('counts the weeks so far without lecture notes and the work due in two weeks', () => {
    const todo = whatToDoNow(
      [task('essay', 100), task('late', -5), task('far', 400)],
      lectureNotes([2]),
      0,
      now,
    );
    expect(todo.unwritten).toEqual([1, 3, 4]);
    expect(todo.dueSoon.map((a) => a.id)).toEqual(['essay']);
    expect(whatToDoNow([], [], 0, new Date(2026, 0, 5)).unwritten).toBeNull();
  });
});

describe('unit outline', () => {
  test('over the fixture semester', async () => {
    semester = await openSemester();
    const { data } = semester;
    const unit = data.units.find((u) => u.code === 'MERQ3243')!;
    const rows = data.assessments.filter((a) => a.unit === unit.code);
    const outline = Object.fromEntries(outlineRows(unit, rows, { now, heldInUnit: false, hurdles: {} }));
    expect(outline).toMatchObject({
      Assessments: '5 · 100% of the mark',
      Hurdles: 'None recorded',
      'AI use': '5 to check',
      'Group work': '1 task, no simple extension',
      'Canvas total': '74.5%',
      'Credit points': '6, assumed',
      'Teaching week': 'Week 4 of 13',
    });
    expect(outline.Exam).toMatch(/^Final exam, 50%, /);
    expect(
      Object.fromEntries(outlineRows(unit, rows, { now, heldInUnit: true, hurdles: {} }))['Canvas total'],
    ).toBe('New mark, open to see');
  });

  test.each([
    [{ score: null, scoreFromEdits: true }, [], 'Your total', 'Nothing marked yet'],
    [{ score: 71, scoreFromEdits: true }, [], 'Your total', '71%, from your edited marks'],
    [{ score: null }, [], 'Canvas total', 'Not released yet'],
    [{ score: null }, [], 'Assessments', 'None listed yet'],
    [{ score: null }, [], 'Exam', 'None listed'],
    [
      { score: null },
      [task('q', 5, { ai: 'no' }), task('r', 5, { ai: 'ok' }), task('s', 5, { ai: 'limited' })],
      'AI use',
      '1 allowed · 1 limited · 1 no AI',
    ],
    [{ score: null }, [task('q', 5, { hurdle: true }), task('r', 5)], 'Hurdles', '1 recorded'],
    [
      { score: null },
      [task('Mid-semester exam', 500, { kind: 'exam' })],
      'Exam',
      /^Mid-semester exam, 10%, /,
    ],
  ] as const)('%j with %# gives %s %s', (unitPart, rows, label, value) => {
    const unit = { code: 'MERQ3243', name: 'M', campus: '', captured: 0, cards: 0, ...unitPart };
    const outline = Object.fromEntries(outlineRows(unit, rows, { now, heldInUnit: false, hurdles: {} }));
    if (typeof value === 'string') expect(outline[label]).toBe(value);
    else expect(outline[label]).toMatch(value);
  });
});

describe('announcements', () => {
  test.each([
    ['MERQ3243', true, 'Week 4 tutorial room change'],
    ['ACCT1101', true, 'No announcements in the last 30 days'],
    ['STAT2010', true, 'Announcements did not load'],
    [
      'MERQ3243',
      false,
      "Announcements are read from Canvas each time. Connect Canvas in Settings to see this unit's.",
    ],
  ])('%s (connected: %s) shows %s', async (code, configured, text) => {
    semester = await openSemester({ configured });
    render(<AnnouncementsCard code={code} configured={configured} now={now} />);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  test('three show until all are asked for; an untitled one is named', async () => {
    semester = await openSemester();
    const posts = Array.from({ length: 5 }, (_, i) => ({
      title: i === 4 ? '' : `Post ${i}`,
      posted_at: `2026-03-1${i}T00:00:00Z`,
      message: `Body ${i}`,
    }));
    semester.canvas.route('/api/v1/announcements', () => ({ status: 200, body: posts, link: null }));
    render(<AnnouncementsCard code="MERQ3243" configured now={now} />);
    expect(await screen.findByText('Post 2')).toBeTruthy();
    expect(screen.queryByText('Post 3')).toBeNull();
    fireEvent.click(screen.getByText('Show all 5'));
    expect(screen.getByText('Untitled announcement')).toBeTruthy();
    fireEvent.click(screen.getByText('Show fewer'));
    expect(screen.queryByText('Post 3')).toBeNull();
  });
});

test('the overview over the fixture semester', async () => {
  semester = await openSemester();
  const data = { ...semester.data, today: now } as ZazValue;
  render(
    <MemoryRouter>
      <UnitOverview unit={data.units.find((u) => u.code === 'MERQ3243')!} data={data} />
    </MemoryRouter>,
  );
  expect(await screen.findByText('Week 4 lecture: no notes')).toBeTruthy();
  expect(screen.getByText('Weeks to write up')).toBeTruthy();
  expect(screen.getByText('Open week 4')).toBeTruthy();
  expect(screen.getByText(/^Weekly quiz 2 /)).toBeTruthy();
  expect(
    screen.getByText(
      'No folders yet. Start one from an assessment and its brief, rubric and drafts are kept together here.',
    ),
  ).toBeTruthy();
  expect(await screen.findByText('Report brief released')).toBeTruthy();
});
