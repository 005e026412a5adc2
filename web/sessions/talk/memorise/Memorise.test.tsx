import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { materialAsScript, Memorise } from './Memorise';
import { memoriseKey, readMemorise } from './progress';

afterEach(() => localStorage.clear());

describe('memorise mode', () => {
  it('starts a run from a pasted script, keeps it, and opens it again line by line', async () => {
    const first = render(<Memorise unit="BIOL1010" week={3} />);
    expect(screen.getByText('BIOL1010 · Week 3')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Start learning 0 lines' }).hasAttribute('disabled')).toBe(
      true,
    );
    fireEvent.change(screen.getByLabelText('Your script'), {
      target: { value: 'Dr. Smith came. He sat down.' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Start learning 2 lines' }));
    expect(screen.getByText('0 of 2 lines learnt · Whole line')).toBeTruthy();
    expect(screen.getByText('Dr. Smith came.')).toBeTruthy();
    expect(readMemorise('BIOL1010')?.run.queue).toEqual(['l0', 'l1']);
    first.unmount();

    render(<Memorise unit="BIOL1010" week={3} />);
    expect(screen.getByText('0 of 2 lines learnt · Whole line')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Change script' }));
    expect((screen.getByLabelText('Your script') as HTMLTextAreaElement).value).toBe(
      'Dr. Smith came. He sat down.',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Back to my run' }));
    fireEvent.click(screen.getByRole('button', { name: 'Whole thing' }));
    expect(screen.getByText(/it ends after six seconds of quiet, or press End\.$/)).toBeTruthy();
  });

  it('forgets a stored entry that is not a run, and a run whose script was emptied', async () => {
    localStorage.setItem(memoriseKey, JSON.stringify({ BIOL1010: { text: 'x', run: {} } }));
    expect(readMemorise('BIOL1010')).toBeNull();
    render(<Memorise unit="BIOL1010" week={3} />);
    fireEvent.change(screen.getByLabelText('Your script'), { target: { value: 'One line.' } });
    fireEvent.click(screen.getByRole('button', { name: 'Start learning 1 line' }));
    fireEvent.click(screen.getByRole('button', { name: 'Change script' }));
    await act(async () => {
      fireEvent.change(screen.getByLabelText('Your script'), { target: { value: ' ' } });
    });
    expect(readMemorise('BIOL1010')).toBeNull();
  });

  it("takes the week's material without the session labels", () => {
    expect(
      materialAsScript('Lecture notes:\nCells divide.\n\nTutorial attempt:\nMitosis.\n\nWeek 3.md:\nMore.'),
    ).toBe('Cells divide.\n\nMitosis.\n\nWeek 3.md:\nMore.');
  });
});
