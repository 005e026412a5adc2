import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import { coverageSummary, weekCoverage, type Gap } from './coverage';
import { barHeight, barName, CoverageHero, GapsCard, WeekBars } from './CoverageViews';
import { coverageSetupLine, saveWeekFiles } from './CoverageTab';
import type { ExamScheduleEntry } from './examSchedule';
import { readWeekNote } from './weekNotes';

afterEach(cleanup);

const rows = weekCoverage({
  materials: new Map([[3, [{ type: 'File', title: 'Slides' }]]]),
  notes: [readWeekNote('B/Lectures/Week 04/notes.md', 'a few words')!],
  cards: new Map([[4, { total: 1, due: 0, wrong: 0 }]]),
});

it('draws a week with nothing as a short bar named by its status and score', () => {
  expect([barHeight(0), barHeight(1), barHeight(4)]).toEqual([6, 25, 100]);
  render(<WeekBars weeks={rows} current={4} />);
  expect(screen.getByRole('img', { name: 'Week 03, missing, 0 of 4' })).toBeTruthy();
  expect(barName(rows[1])).toBe('Week 04, thin, 2 of 4');
});

it('shows seven of eight gaps and says how many are behind them', () => {
  const gaps: Gap[] = Array.from({ length: 8 }, (_, i) => ({
    week: i + 1,
    label: '',
    kind: 'notes',
    detail: `d${i}`,
    severity: 40,
  }));
  render(<GapsCard gaps={gaps} onOpen={() => {}} />);
  expect(
    within(screen.getByRole('table', { name: 'Gaps' })).getAllByText('Write up the lecture'),
  ).toHaveLength(7);
  expect(screen.getByText('1 more behind these')).toBeTruthy();
  cleanup();
  render(<GapsCard gaps={[]} onOpen={() => {}} />);
  expect(screen.getByText('Nothing is missing')).toBeTruthy();
});

it('counts down to an exam 30 hours away as urgent, else shows what is covered', () => {
  const now = new Date(2026, 5, 1, 9, 0);
  const exam = {
    assessment: { id: 'a', unit: 'BIOL1010', name: 'Final exam' },
    at: new Date(2026, 5, 2, 15, 0).toISOString(),
    dated: true,
    venue: 'Hall A',
    seat: '12',
  } as unknown as ExamScheduleEntry;
  const props = {
    unit: 'BIOL1010',
    summary: coverageSummary(rows),
    weeks: rows,
    today: now,
    current: null,
    primary: null,
  };
  render(<CoverageHero {...props} exam={exam} />);
  expect(screen.getByText('Time left')).toBeTruthy();
  expect(screen.getByText('in 30 h').getAttribute('data-urgent')).toBe('true');
  expect(screen.getByText('Tue 2 Jun, 15:00 · Hall A · Seat 12')).toBeTruthy();
  cleanup();
  render(<CoverageHero {...props} exam={null} />);
  expect(screen.getByText('Covered so far')).toBeTruthy();
  expect(screen.getByText('25%')).toBeTruthy();
  expect(screen.getByText('No exam to count to')).toBeTruthy();
});

it('says what to connect first', () => {
  expect(coverageSetupLine({ canvas: false, notesFolder: false })).toMatch(/^Connect Canvas/);
  expect(coverageSetupLine({ canvas: true, notesFolder: false })).toMatch(/^Choose your notes folder/);
  expect(coverageSetupLine({ canvas: true, notesFolder: true })).toMatch(/^Take a set of notes/);
});

it("saves a week's platform files into its lecture or tutorial folder and counts what was saved", async () => {
  const [row] = weekCoverage({
    materials: new Map([
      [
        3,
        [
          { type: 'File', title: 'Week 3 slides', fileId: '11' },
          { type: 'File', title: 'Tutorial 3 questions', fileId: '12' },
          { type: 'File', title: 'Locked reading', fileId: '13' },
          { type: 'Page', title: 'Reading list' },
        ],
      ],
    ]),
    notes: [],
    cards: new Map(),
  });
  const calls: string[] = [];
  const save = async (id: string, _unit: string, kind: 'lecture' | 'tutorial', week: number) => {
    calls.push(`${id} ${kind} ${week}`);
    if (id === '13') throw new Error('That file is locked in Canvas');
    return `BIOL1010/${kind === 'tutorial' ? 'Tutorials' : 'Lectures'}/Week 03/${id}.pdf`;
  };
  expect(await saveWeekFiles(row, 'BIOL1010', save)).toBe('Saved 2 files to BIOL1010/Tutorials/Week 03');
  expect(calls).toEqual(['11 lecture 3', '12 tutorial 3', '13 lecture 3']);
  const failing = async () => {
    throw new Error('offline');
  };
  expect(await saveWeekFiles(row, 'BIOL1010', failing)).toBe('Week 03 files could not be saved');
});
