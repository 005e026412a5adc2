import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MarkedCriterion } from '../estimate';
import { MarkDraftPicker, MarkingStatus, needsRubricText, nothingToMarkText } from './MarkDraftPicker';
import { CriterionRow, MarkRing } from './MarkingViews';
import { restoreFocus } from './restoreFocus';
import { checkYourselfText, ringParts } from './ring';

const criterion = (over: Partial<MarkedCriterion> = {}): MarkedCriterion => ({
  id: 'c1',
  name: 'Structure',
  outOf: 10,
  low: 6.5,
  median: 8,
  high: 8,
  level: 'D',
  agreement: 2 / 3,
  evidence: [
    { quote: 'The results show', verified: true },
    { quote: 'Invented', verified: false },
  ],
  missing: 'No conclusion.',
  nextLevel: 'Does it end with a conclusion?',
  lowConfidence: true,
  caveats: [],
  ...over,
});

describe('the mark ring', () => {
  it('fills to the low estimate, hatches to the high one and ticks the band cut-offs', () => {
    const parts = ringParts({ low: 60, high: 70, outOf: 100 }, true);
    expect([parts.low, parts.high]).toEqual([60, 70]);
    expect(parts.ticks).toHaveLength(4);
    const { container } = render(
      <MarkRing
        result={{
          total: { low: 60, high: 70, outOf: 100 },
          scale: { hidePoints: false, percentConvertible: true },
        }}
      />,
    );
    const range = container.querySelector('[data-part=range]')!;
    expect([range.getAttribute('data-from'), range.getAttribute('data-to')]).toEqual(['60', '70']);
    expect(container.querySelectorAll('[data-part=tick]')).toHaveLength(4);
    // The tick at 50% sits straight below the centre, from radius 56 to 61.
    const half = container.querySelectorAll('[data-part=tick]')[0];
    expect(Number(half.getAttribute('y1'))).toBeCloseTo(122);
    expect(Number(half.getAttribute('y2'))).toBeCloseTo(127);
    expect(screen.getByRole('img').getAttribute('aria-label')).toBe('Estimated 60 to 70');
  });

  it('fills nothing when there is nothing to be out of, and shows no ticks without percentages', () => {
    const { container } = render(
      <MarkRing
        result={{
          total: { low: 5, high: 9, outOf: 0 },
          scale: { hidePoints: false, percentConvertible: false },
        }}
      />,
    );
    expect(container.querySelector('[data-part=low]')).toBeNull();
    expect(container.querySelector('[data-part=range]')).toBeNull();
    expect(container.querySelector('[data-part=tick]')).toBeNull();
  });
});

describe('a criterion row', () => {
  it('asks for a check when the samples split, and shows only the quotes found in the work', () => {
    expect(checkYourselfText(2 / 3, 3, 'D')).toBe('Check this yourself. 2 of 3 samples chose D.');
    expect(checkYourselfText(1, 1, 'C')).toBe('Check this yourself. 1 of 1 sample chose C.');
    render(
      <ul>
        <CriterionRow c={criterion()} samples={3} showBand hidePoints={false} />
      </ul>,
    );
    expect(screen.getByText('D, 6.5 to 8 of 10')).toBeTruthy();
    expect(screen.getByText('Check this yourself. 2 of 3 samples chose D.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'What it found in your work' }));
    expect(screen.getByText('The results show')).toBeTruthy();
    expect(screen.queryByText('Invented')).toBeNull();
  });

  it('says when no quote could be found', () => {
    render(
      <ul>
        <CriterionRow
          c={criterion({ evidence: [{ quote: 'x', verified: false }] })}
          samples={3}
          showBand={false}
          hidePoints={false}
        />
      </ul>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'What it found in your work' }));
    expect(
      screen.getByText('No quote the marker gave could be found in the work, so none is shown.'),
    ).toBeTruthy();
  });
});

describe('Mark my work', () => {
  const picker = (over: Partial<Parameters<typeof MarkDraftPicker>[0]> = {}) =>
    render(
      <MarkDraftPicker
        folder="ABCD1234/Assignments/Essay"
        canMark
        files={['draft.md', 'files/essay.docx']}
        busy={false}
        off={null}
        publisher="OpenAI"
        onMark={() => {}}
        {...over}
      />,
    );

  it.each([
    ['the AI block', { off: 'This assessment does not allow AI.' }, 'This assessment does not allow AI.'],
    ['no rubric', { canMark: false }, needsRubricText],
    ['no files', { files: [] }, nothingToMarkText],
  ])('is off with its reason: %s', (_name, over, reason) => {
    picker(over);
    expect((screen.getByRole('button', { name: 'Mark my work' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText(reason)).toBeTruthy();
  });

  it('names the company the work goes to and sends the chosen target', () => {
    const onMark = vi.fn();
    picker({ onMark });
    fireEvent.click(screen.getByRole('button', { name: 'Mark my work' }));
    expect(screen.getByText('Your work, the brief and the rubric go to OpenAI.')).toBeTruthy();
    fireEvent.click(screen.getByRole('menuitem', { name: 'files/essay.docx' }));
    expect(onMark).toHaveBeenCalledWith(
      { kind: 'file', path: 'ABCD1234/Assignments/Essay/files/essay.docx' },
      'files/essay.docx',
    );
  });

  it('shows the run as it goes and when it ends', () => {
    const { rerender } = render(<MarkingStatus mark={{ state: 'working', target: 'draft.md' }} />);
    expect(screen.getByText('Marking draft.md, three samples…')).toBeTruthy();
    rerender(<MarkingStatus mark={{ state: 'done', target: 'draft.md', result: null }} />);
    expect(screen.getByText('The marker returned nothing.')).toBeTruthy();
  });
});

describe('restoreFocus', () => {
  afterEach(() => vi.useRealTimers());
  it('focuses the first usable element after two frames, unless focus moved on', () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => (frames.push(cb), frames.length));
    document.body.innerHTML =
      '<button id="a" disabled></button><textarea id="t">hello</textarea><input id="o" />';
    const [a, t, o] = ['a', 't', 'o'].map((id) => document.getElementById(id) as HTMLElement);
    restoreFocus(a, t);
    act(() => frames.shift()!(0));
    expect(document.activeElement).toBe(document.body);
    act(() => frames.shift()!(0));
    expect(document.activeElement).toBe(t);
    expect((t as HTMLTextAreaElement).selectionStart).toBe(5);
    o.focus();
    restoreFocus(t);
    act(() => frames.shift()!(0));
    act(() => frames.shift()!(0));
    expect(document.activeElement).toBe(o);
  });
});
