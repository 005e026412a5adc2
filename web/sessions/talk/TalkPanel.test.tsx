import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { setNoAiMode } from '../../assistant/policy';
import { keepCall } from './SpokenCall';
import { TalkPanel } from './TalkPanel';
import type { Turn } from './transcript';

const show = (at: string) =>
  render(
    <MemoryRouter initialEntries={[at]}>
      <TalkPanel unit="BIOL1010" week={3} />
    </MemoryRouter>,
  );

afterEach(() => setNoAiMode(false));

describe('Talk with Vessa', () => {
  it('opens the explain call with what it sends, and says the voice speaks only in the app', () => {
    show('/units/BIOL1010/weeks/3');
    expect(screen.getByRole('heading', { name: 'Explain it to me' })).toBeTruthy();
    expect(screen.getByText(/^Vessa teaches BIOL1010 week 3 out loud/)).toBeTruthy();
    expect(
      screen.getByText(
        /Your week 3 notes and what you say, as text, go to Anthropic to write Vessa's replies;/,
      ),
    ).toBeTruthy();
    expect(screen.getByText('Vessa speaks in the desktop app. Here, replies show as text.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /I'll explain it/ }));
    expect(screen.getByRole('heading', { name: "I'll explain it" })).toBeTruthy();
  });

  it('opens memorise under No-AI mode even when the link asks for explain', () => {
    setNoAiMode(true);
    show('/units/BIOL1010/weeks/3?talk=explain');
    expect(screen.getByRole('heading', { name: 'Memorise' })).toBeTruthy();
    expect(screen.queryByText('Explain it to me')).toBeNull();
  });

  it.each([
    ['quiz', 'Quiz me', 'Nothing is due in BIOL1010 today.'],
    ['present', 'Practice presentation', 'Start presenting'],
    ['memorise', 'Memorise', 'Use my week 3 notes'],
  ])('opens %s by its link without the page lending anything', (talk, section, text) => {
    show(`/units/BIOL1010/weeks/3?talk=${talk}`);
    const open = screen.getByRole('region', { name: section });
    expect(open.textContent).toContain(text);
  });

  it('shows an assistant failure in the live call, which stays open until ended', async () => {
    show('/units/BIOL1010/weeks/3');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Start talking' })));
    expect((await screen.findByRole('alert')).textContent).toMatch(/desktop app|Lumora/);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'End' })));
    expect(screen.getByRole('button', { name: 'Start talking' })).toBeTruthy();
  });
});

describe('keepCall', () => {
  const turns: Turn[] = [
    { who: 'vessa', text: 'Hello.', at: 1 },
    { who: 'you', text: 'Hi.', at: 2 },
  ];
  it.each([
    ['one turn keeps nothing', turns.slice(0, 1), async () => 'x', null],
    ['outside the app nothing is kept', turns, async () => null, null],
    [
      'a kept note',
      turns,
      async () => 'BIOL1010/Lectures/Week 03/talk-1.md',
      'Call ended. Kept in Lectures/Week 03/talk-1.md.',
    ],
    [
      'a note that cannot be written',
      turns,
      async () => {
        throw new Error('Disk full');
      },
      'Call ended. The transcript could not be kept: Disk full.',
    ],
  ])('%s', async (_, t, save, line) => {
    expect(await keepCall('BIOL1010', 3, 'Explain it to me', t, 0, save)).toBe(line);
  });
});
