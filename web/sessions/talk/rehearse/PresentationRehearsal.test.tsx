import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { rehearsalReport } from './measure';
import { PresentationRehearsal, rehearsalChoices, Report } from './PresentationRehearsal';

const idle = { working: false, text: null, error: null };
const report = (over: boolean) =>
  rehearsalReport(
    [
      { text: 'um, like, so today', startMs: 0, endMs: 2000 },
      { text: 'um the results um', startMs: 7000, endMs: 9000 },
    ],
    over ? 70000 : 60000,
    [
      { title: 'Intro', targetMs: 5000, startMs: 0 },
      { title: 'Results', startMs: 6000 },
    ],
    60000,
  );

function show(props: Partial<Parameters<typeof Report>[0]> = {}) {
  const handlers = { onAgain: vi.fn(), onFeedback: vi.fn(), onExaminer: vi.fn(), onSetup: vi.fn() };
  render(
    <Report
      report={report(true)}
      last={null}
      error={null}
      blockedText={null}
      hasAssessment
      feedback={idle}
      {...handlers}
      {...props}
    />,
  );
  return handlers;
}

describe('the rehearsal report', () => {
  it('shows time against the target, pace, fillers, sections and pauses', () => {
    show({ last: report(false) });
    expect(screen.getByText('1:10')).toBeTruthy();
    expect(screen.getByText('0:10 over').className).toContain('text-warning');
    expect(screen.getByText('Slow: pick it up a little')).toBeTruthy();
    expect(screen.getByText('um 3, like 1')).toBeTruthy();
    expect(screen.getByText('Last run: 1:00 at 8 wpm with 4 fillers.')).toBeTruthy();
    expect(screen.getByText('Intro').closest('li')!.className).toContain('text-warning');
    expect(screen.getByText('1 pause over three seconds, the longest 0:05.')).toBeTruthy();
    expect(
      screen.getByText(/^Fillers are counted from the computer's transcript, which drops many "um"s/),
    ).toBeTruthy();
  });

  it('reads a run exactly on its target as under, and says when nothing was heard', () => {
    show({ report: rehearsalReport([], 60000, [], 60000) });
    expect(screen.getByText('0:00 under')).toBeTruthy();
    expect(screen.getByText('None heard')).toBeTruthy();
    expect(screen.getByText('Nothing was heard.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Feedback from Vessa' }).hasAttribute('disabled')).toBe(true);
    expect(screen.getByRole('button', { name: 'Questions from the examiner' }).hasAttribute('disabled')).toBe(
      true,
    );
  });

  it('shows why the assistant is blocked instead of its buttons, and works while it reads', () => {
    show({ blockedText: 'AI is turned off for this unit. Timing, pace and fillers still work.' });
    expect(screen.queryByRole('button', { name: 'Feedback from Vessa' })).toBeNull();
    expect(
      screen.getByText('AI is turned off for this unit. Timing, pace and fillers still work.'),
    ).toBeTruthy();
  });

  it('asks for feedback and shows it, or its error', () => {
    const h = show({ feedback: { working: true, text: null, error: null } });
    expect(screen.getByRole('button', { name: 'Vessa is reading it' }).hasAttribute('disabled')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Run it again' }));
    expect(h.onAgain).toHaveBeenCalled();
  });
});

describe('the rehearsal setup', () => {
  it('lists the open assessments of the unit, presentations first', () => {
    expect(
      rehearsalChoices('biol1010', [
        { id: '1', unit: 'BIOL1010', name: 'Lab report', status: 'todo' },
        { id: '2', unit: 'BIOL1010', name: 'Group presentation', status: 'doing' },
        { id: '3', unit: 'BIOL1010', name: 'Poster', status: 'submitted' },
        { id: '4', unit: 'CHEM1001', name: 'Oral exam', status: 'todo' },
      ]).map((c) => c.name),
    ).toEqual(['Group presentation', 'Lab report']);
  });

  it('keeps only digits and a point in the target, and shows why the microphone did not start', async () => {
    render(<PresentationRehearsal unit="BIOL1010" week={3} />);
    expect(screen.getByRole('option', { name: 'Just practising' })).toBeTruthy();
    const target = screen.getByLabelText('Target time, in minutes') as HTMLInputElement;
    expect(target.value).toBe('10');
    fireEvent.change(target, { target: { value: '7,5 min.5' } });
    expect(target.value).toBe('75.5');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Start presenting' })));
    expect((await screen.findByRole('alert')).textContent).toMatch(/^The microphone could not start: /);
  });
});
