import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { utimesSync } from 'node:fs';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test } from 'vitest';
import { invalidateNotesIndex } from '../notes';
import { ok } from '../platform/testing/fakeCanvas';
import type { ZazValue } from '../study/data/ZazProvider';
import { openSemester, type Semester } from './testing/semesterFixture';
import { UnitFilesView } from './UnitFilesView';
import { UnitFileView } from './UnitFileView';
import { UnitNotesView } from './UnitNotesView';
import { UnitWeeksPicker, UnitWeeksView } from './UnitWeeksView';

let semester: Semester | null = null;
afterEach(() => {
  cleanup();
  semester?.cleanup();
  semester = null;
});

async function open(options?: Parameters<typeof openSemester>[0]) {
  semester = await openSemester(options);
  return semester;
}

const unitOf = (data: ZazValue, code: string) => data.units.find((u) => u.code === code)!;

const at = (url: string, view: ReactNode) =>
  render(<MemoryRouter initialEntries={[url]}>{view}</MemoryRouter>);

const rowOfWeek = (week: number) => document.querySelector(`[data-week="${week}"]`) as HTMLElement;

describe('weeks', () => {
  test('a connected unit lists its weeks with modules, notes and files, earlier weeks folded', async () => {
    const { data } = await open();
    at('/', <UnitWeeksView unit={unitOf(data, 'MERQ3243')} data={data} />);
    await screen.findByText('5 weeks on Canvas');
    expect(await screen.findByText('9 files are new since your last sync')).toBeTruthy();
    // Week 4 is running; weeks 1 and 2 sit behind the fold.
    expect(screen.getByText('Earlier weeks, 1 to 2')).toBeTruthy();
    expect(await screen.findByText('2 of 2 with notes')).toBeTruthy();
    expect(rowOfWeek(1)).toBeNull();
    const four = within(rowOfWeek(4));
    expect(four.getByText('Week 4: Market makers')).toBeTruthy();
    expect(four.getByText('This week')).toBeTruthy();
    expect(four.getByText('1 file')).toBeTruthy();
    // Week 3's lecture file is still the untouched template.
    expect(within(rowOfWeek(3)).getByLabelText('No notes')).toBeTruthy();
    expect(within(rowOfWeek(6)).getByText('Nothing on Canvas yet')).toBeTruthy();
    expect(within(rowOfWeek(6)).getByText('Week 6')).toBeTruthy();

    fireEvent.click(screen.getByText('Earlier weeks, 1 to 2'));
    expect(within(rowOfWeek(2)).getByLabelText('Has notes')).toBeTruthy();
    expect(within(rowOfWeek(2)).getByText('2 files')).toBeTruthy();
    expect(screen.getByText('Hide earlier weeks')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Notes without a week' }));
    expect(screen.getByText('Reading log')).toBeTruthy();
    expect(screen.getByText('Hide notes without a week')).toBeTruthy();
  });

  test("this week suggests the work due soon, this week's lecture and the latest week never written up", async () => {
    const { data } = await open();
    at('/', <UnitWeeksView unit={unitOf(data, 'MERQ3243')} data={data} />);
    const card = within((await screen.findByRole('heading', { name: 'This week' })).closest('section')!);
    await card.findByText('3 to do');
    // The quiz is due within two days, week 4's lecture has no notes, and week 3's never had.
    expect(
      [...card.getAllByRole('listitem')].map((li) => [li.getAttribute('data-kind'), li.textContent]),
    ).toEqual([
      ['assessment', 'Weekly quiz 2Due within 48 hoursStart workspace'],
      ['lecture', 'Week 04 lectureNo notes yetOpen notes'],
      ['gap', 'Week 03 lectureNever written upOpen notes'],
    ]);
  });

  test('a unit with nothing to do says so', async () => {
    const { data } = await open();
    const quiet = { ...data, assessments: [] } as ZazValue;
    // Week 2: both lectures so far have notes.
    at(
      '/',
      <UnitWeeksView unit={unitOf(data, 'MERQ3243')} data={{ ...quiet, today: new Date(2026, 2, 3, 9) }} />,
    );
    expect(await screen.findByText('Nothing needs you here today')).toBeTruthy();
    expect(
      screen.getByText('Every week so far has notes, and nothing in this unit is due soon.'),
    ).toBeTruthy();
    expect(screen.getByText('Open week 2 lecture')).toBeTruthy();
  });

  test.each([
    ['ACCT1101', true, 'Canvas has no weekly modules'],
    ['STAT2010', true, 'Canvas modules could not be read'],
    ['MERQ3243', false, 'Canvas is not connected'],
  ])('%s (connected: %s) reads %s', async (code, configured, meta) => {
    const { data } = await open({ configured });
    at('/', <UnitWeeksView unit={unitOf(data, code)} data={data} />);
    expect((await screen.findAllByText(meta)).length).toBeGreaterThan(0);
    expect(rowOfWeek(13)).toBeTruthy();
  });

  test('modules that fail to read say why, and Retry reads them again', async () => {
    const s = await open();
    at('/', <UnitWeeksView unit={unitOf(s.data, 'STAT2010')} data={s.data} />);
    expect(await screen.findByText('Canvas returned 500 for courses/103/modules')).toBeTruthy();
    s.canvas.route('/api/v1/courses/103/modules', ok([{ id: 1, name: 'Week 4: Data', items: [] }]));
    fireEvent.click(screen.getByText('Retry'));
    expect(await screen.findByText('1 week on Canvas')).toBeTruthy();
    expect(within(rowOfWeek(4)).getByText('Week 4: Data')).toBeTruthy();
  });
});

describe('files', () => {
  test('modules fold, the current one open, with new, downloaded and page files', async () => {
    const { data } = await open();
    at('/', <UnitFilesView unit={unitOf(data, 'MERQ3243')} data={data} />);
    expect(await screen.findByText('7 modules · 13 items')).toBeTruthy();
    expect(screen.getByText('9 never downloaded on this computer.')).toBeTruthy();
    const week4 = screen.getByRole('button', { name: /Week 4: Market makers/ });
    expect(week4.getAttribute('aria-expanded')).toBe('true');
    expect(within(week4).getByText('This week')).toBeTruthy();
    expect(within(week4).getByText('1 new')).toBeTruthy();
    expect(screen.getByText('Week 4 lecture slides')).toBeTruthy();
    expect(screen.queryByText('Week 1 lecture slides')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: /Week 1: Why markets exist/ }));
    const slides = screen.getByText('Week 1 lecture slides').closest('li')!;
    expect(within(slides).getByText(/File, on this computer/)).toBeTruthy();
    expect(within(slides).getByRole('link', { name: 'Week 1 lecture slides' }).getAttribute('href')).toBe(
      '/units/MERQ3243/file?path=MERQ3243%2FLectures%2FWeek%201%20slides.pdf',
    );
    expect(within(slides).getByText('Open')).toBeTruthy();
    expect(screen.getByText('Lecture')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Week 5: Regulation/ }));
    expect(screen.getByText('Nothing in this module yet.')).toBeTruthy();
  });

  test('a page with three files saves all three into the tutorial folder', async () => {
    const s = await open();
    at('/', <UnitFilesView unit={unitOf(s.data, 'MERQ3243')} data={s.data} />);
    fireEvent.click(await screen.findByRole('button', { name: /Week 3: Price discovery/ }));
    const pack = screen.getByText('Tutorial 3 workshop pack').closest('li')!;
    expect(within(pack).getByText(/Page, 3 attached/)).toBeTruthy();
    expect(within(pack).getByText('New')).toBeTruthy();
    fireEvent.click(within(pack).getByText('Download'));
    await waitFor(() => expect(s.toasts).toEqual(['Saved 3 files in MERQ3243']));
    const dirs = s.canvas.bridge.callsTo('canvas_download').map((a) => (a as { destDir: string }).destDir);
    expect(dirs).toEqual(Array(3).fill(`${s.vault.vault}/MERQ3243/Tutorials`));
    expect(await within(pack).findByText('Open')).toBeTruthy();
    expect(within(pack).queryByText('New')).toBeNull();
  });

  test.each([
    ['Week 4 lecture slides', null, 'Saved to MERQ3243/Lectures/Week 4 slides.pdf'],
    [
      'Week 4 lecture slides',
      { locked: true },
      'Download failed: That file is locked in Canvas. Check your connection, then try again.',
    ],
  ])('downloading %s (record %j) reports %s', async (title, record, text) => {
    const s = await open();
    if (record) s.canvas.route('/api/v1/files/9041', ok(record));
    at('/', <UnitFilesView unit={unitOf(s.data, 'MERQ3243')} data={s.data} />);
    const row = (await screen.findByText(title)).closest('li')!;
    fireEvent.click(within(row).getByText('Download'));
    await waitFor(() => expect(s.toasts).toEqual([text]));
  });

  test('a page without files has nothing to download', async () => {
    const s = await open();
    at('/', <UnitFilesView unit={unitOf(s.data, 'MERQ3243')} data={s.data} />);
    fireEvent.click(await screen.findByRole('button', { name: /Assessment information/ }));
    const guide = screen.getByText('Exam revision guide').closest('li')!;
    fireEvent.click(within(guide).getByText('Download'));
    await waitFor(() => expect(s.toasts).toEqual(['Nothing to download on this item.']));
    expect(s.canvas.bridge.callsTo('canvas_download')).toEqual([]);
  });

  test.each([
    ['ACCT1101', true, 'No modules yet', 'Read from Canvas each time you open this unit.'],
    ['STAT2010', true, 'The files did not load', 'Read from Canvas each time you open this unit.'],
    [
      'MERQ3243',
      false,
      'Canvas is not connected',
      'Files are read from Canvas each time you open this unit.',
    ],
  ])('%s (connected: %s) shows %s', async (code, configured, title, footer) => {
    const { data } = await open({ configured });
    at('/', <UnitFilesView unit={unitOf(data, code)} data={data} />);
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.getByText(footer)).toBeTruthy();
  });

  test('a failed read says why and reads again on Retry', async () => {
    const s = await open();
    at('/', <UnitFilesView unit={unitOf(s.data, 'STAT2010')} data={s.data} />);
    expect(await screen.findByText('Canvas returned 500 for courses/103/modules')).toBeTruthy();
    s.canvas.route('/api/v1/courses/103/modules', ok([{ id: 1, name: 'Week 1', items: [] }]));
    fireEvent.click(screen.getByText('Retry'));
    expect(await screen.findByText('1 module · 0 items')).toBeTruthy();
  });
});

describe('one file', () => {
  test.each([
    ['MERQ3243/Lectures/Week 1 slides.pdf', 'Week 1 slides.pdf'],
    ['MERQ3243/../ACCT1101/x.pdf', 'That file cannot be opened here'],
    ['ACCT1101/_unit.md', 'That file cannot be opened here'],
  ])('%s shows %s', async (path, text) => {
    const { data } = await open();
    at(
      `/units/MERQ3243/file?path=${encodeURIComponent(path)}`,
      <UnitFileView unit={unitOf(data, 'MERQ3243')} />,
    );
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByText('Back to files')).toBeTruthy();
  });
});

describe('notes', () => {
  const notesAt = async (code: string, query = '', options?: Parameters<typeof openSemester>[0]) => {
    const { data } = await open(options);
    at(`/units/${code}/notes${query}`, <UnitNotesView unit={unitOf(data, code)} />);
  };

  test('groups by week, the other folders as a tree, and revision', async () => {
    await notesAt('MERQ3243');
    const byWeek = within(await screen.findByRole('region', { name: 'By week' }));
    expect(byWeek.getByText('Week 2').closest('button')!.textContent).toBe('Week 22');
    expect(byWeek.getByText(/My attempt/)).toBeTruthy();
    const other = within(screen.getByRole('region', { name: 'Other notes' }));
    expect(other.getByText('Notes').closest('button')!.textContent).toBe('Notes2');
    expect(other.getByText('Chapter 2')).toBeTruthy();
    expect(within(screen.getByRole('region', { name: 'Revision' })).getByText('Revision plan')).toBeTruthy();
    expect(screen.getByText('Pick a note')).toBeTruthy();
  });

  test('the filter narrows every group and counts what is left', async () => {
    await notesAt('MERQ3243');
    fireEvent.change(await screen.findByLabelText('Filter notes'), { target: { value: 'chapter' } });
    const other = within(screen.getByRole('region', { name: 'Other notes' }));
    expect(other.getByRole('heading').textContent).toBe('Other notes1 of 2');
    expect(screen.queryByRole('region', { name: 'By week' })).toBeNull();
    fireEvent.change(screen.getByLabelText('Filter notes'), { target: { value: 'zebra' } });
    expect(screen.getByText('No notes match')).toBeTruthy();
    expect(
      screen.getByText('Nothing in MERQ3243 matches that. Try a title, a week, or a folder name.'),
    ).toBeTruthy();
  });

  test('a note written while the list is open joins it in place, with the filter kept', async () => {
    await notesAt('MERQ3243');
    const filter = await screen.findByLabelText('Filter notes');
    fireEvent.change(filter, { target: { value: 'chapter' } });
    const other = within(screen.getByRole('region', { name: 'Other notes' }));
    expect(other.getByRole('heading').textContent).toBe('Other notes1 of 2');
    semester!.vault.put('MERQ3243/Notes/Chapter 3.md', '# Chapter 3\n\nRead.\n');
    act(() => invalidateNotesIndex());
    // The list stays up while it reads again.
    expect(other.getByText('Chapter 2')).toBeTruthy();
    expect(await other.findByText('Chapter 3')).toBeTruthy();
    expect(other.getByRole('heading').textContent).toBe('Other notes2 of 3');
    expect((screen.getByLabelText('Filter notes') as HTMLInputElement).value).toBe('chapter');
  });

  test.each([
    ['?note=MERQ3243%2FNotes%2FReading%20log.md', /Chapter 1 done\./],
    ['?note=ACCT1101%2F_unit.md', "It is not in MERQ3243's folder any more."],
    ['?note=MERQ3243%2F..%2FACCT1101%2F_unit.md', "It is not in MERQ3243's folder any more."],
    ['?note=MERQ3243%2FGone.md', 'That note is not here'],
    ['?note=MERQ3243%2FLectures%2FWeek%201%20slides.pdf', 'All notes'],
  ])('the reading pane for %s shows %s', async (query, text) => {
    await notesAt('MERQ3243', query);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  test.each([
    ['STAT2010', true, 'No notes for STAT2010 yet'],
    ['MERQ3243', false, 'No notes folder yet'],
  ])('%s (notes folder: %s) shows %s', async (code, notes, title) => {
    await notesAt(code, '', { notes });
    expect(await screen.findByText(title)).toBeTruthy();
  });
});

describe('picking a unit for its weeks', () => {
  test('each unit with its weeks of notes, or none at all', async () => {
    const { data } = await open();
    at('/', <UnitWeeksPicker units={data.units} />);
    expect(screen.getByText('Pick a unit')).toBeTruthy();
    const merq = (await screen.findByText('2 lecture and 1 tutorial weeks with notes')).closest('li')!;
    expect(within(merq).getByText('MERQ3243')).toBeTruthy();
    expect(screen.getAllByText('0 lecture and 0 tutorial weeks with notes')).toHaveLength(2);
    cleanup();
    at('/', <UnitWeeksPicker units={[]} />);
    expect(screen.getByText('No units yet')).toBeTruthy();
    expect(screen.getByText('Open settings')).toBeTruthy();
  });
});

describe('notes groups open by default', () => {
  test.each([
    [24, ['Week 1', 'Week 2', 'Week 3', 'Week 4', 'Week 5', 'Week 6']],
    [25, ['Week 2', 'Week 5', 'Week 6']],
  ])('a unit with %i notes opens %j', async (count, open) => {
    const s = await openSemester({ notes: false });
    s.vault.settings.set('vaultPath', s.vault.vault);
    // Six weeks of notes; week 5 and week 6 were changed last, week 2 is asked for.
    for (let i = 0; i < count; i++) {
      const week = (i % 6) + 1;
      const abs = s.vault.put(`MERQ3243/Lectures/Week 0${week}/n${i}.md`, `# Note ${i}\n\nWritten.\n`);
      const at = new Date(2026, 2, week >= 5 ? 10 + week : 1);
      utimesSync(abs, at, at);
    }
    semester = s;
    at('/units/MERQ3243/notes?week=2', <UnitNotesView unit={unitOf(s.data, 'MERQ3243')} />);
    await screen.findByRole('region', { name: 'By week' });
    const opened = screen
      .getAllByRole('button', { expanded: true })
      .map((b) => b.querySelector('span')!.textContent);
    expect(opened).toEqual(open);
  });
});

describe('a unit with many notes', () => {
  test('the list draws only the rows near the view, filtered or not, and counts them all', async () => {
    const s = await openSemester({ notes: false });
    s.vault.settings.set('vaultPath', s.vault.vault);
    for (let i = 0; i < 300; i++)
      s.vault.put(`MERQ3243/Reading/Part ${i % 3}/n${i}.md`, `# Note ${i}\n\nRead.\n`);
    semester = s;
    at('/units/MERQ3243/notes', <UnitNotesView unit={unitOf(s.data, 'MERQ3243')} />);
    const other = within(await screen.findByRole('region', { name: 'Other notes' }));
    // Folded by default: the folder and its three parts' folds, no note.
    expect(other.getByText('Reading').closest('button')!.textContent).toBe('Reading300');
    fireEvent.change(screen.getByLabelText('Filter notes'), { target: { value: 'note' } });
    expect(other.getByRole('heading').textContent).toBe('Other notes300 of 300');
    const drawn = other.getAllByRole('link');
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(60);
    fireEvent.change(screen.getByLabelText('Filter notes'), { target: { value: 'note 299' } });
    expect(other.getAllByRole('link').map((a) => a.textContent)).toEqual(['Note 299']);
  });
});
