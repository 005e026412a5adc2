import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installMatchMedia } from '../../testing/media';
import { ChatHome, timeGreeting } from './ChatHome';
import { ChatTranscript } from './ChatTranscript';
import type { AiMessage, TranscriptMessage, TranscriptSource } from './source';

const answer = (over: Partial<AiMessage> = {}): AiMessage => ({
  role: 'ai',
  text: '',
  thinking: '',
  trace: [],
  mode: 'quick',
  streaming: false,
  ...over,
});

function fakeSource(chat: TranscriptMessage[], over: Partial<TranscriptSource> = {}): TranscriptSource {
  return {
    chat,
    pending: null,
    incognito: false,
    memories: [{ id: 'm1', topic: 'Regression basics' }],
    artifacts: [
      {
        id: 'a1',
        kind: 'chart',
        title: 'Marks so far',
        language: null,
        versions: [1, 2].map((n) => ({ n, content: '{}', at: '', turn: 0 })),
      },
    ],
    openArtifact: vi.fn(),
    rememberMessage: vi.fn(async () => ({ topic: 'Regression' })),
    acceptProposal: vi.fn(async () => '/units/STAT1001/notes'),
    dismissProposal: vi.fn(),
    proposalQuestion: (p) => `Make a ${String(p.kind)} note?`,
    navigate: vi.fn(),
    ...over,
  };
}

beforeEach(() => installMatchMedia());

describe('an answer', () => {
  it('shows its text with badges and links, sources, lookups, memories and artifact cards', async () => {
    const source = fakeSource([
      { role: 'user', text: 'What is spread?\nIn short.', context: { label: 'Week 3 lecture' } },
      answer({
        mode: 'deep',
        text: 'Spread is variance. See [week 3](/units/stat1001/weeks/3).',
        citations: [
          { n: 1, at: 20, title: 'Lecture 3', quote: 'Variance is…', page: 4, unit: 'STAT1001', week: 3 },
        ],
        trace: [{ name: 'search_notes', arg: 'variance', summary: '3 notes' }],
        memories: ['m1'],
        projectMemory: 2,
        thinking: 'The student asks about spread.',
        artifacts: [{ id: 'a1', version: 2 }],
      }),
    ]);
    const { container } = render(<ChatTranscript source={source} />);
    expect(screen.getByText('About: Week 3 lecture')).toBeTruthy();
    expect(container.querySelector('[data-message="user"] p')!.textContent).toBe(
      'What is spread?\nIn short.',
    );
    expect(screen.getByText('Deep think')).toBeTruthy();
    expect(screen.getByLabelText('Source 1: Lecture 3, STAT1001 · Week 3 · page 4')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'week 3' }));
    expect(source.navigate).toHaveBeenCalledWith('/units/STAT1001/weeks/3');
    expect(screen.getByRole('region', { name: 'Sources' }).textContent).toContain(
      'Lecture 3 · STAT1001 · Week 3 · page 4',
    );
    fireEvent.click(screen.getByRole('button', { name: '1 lookup' }));
    expect(screen.getByText('search_notes(variance)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Using 2 memories' }));
    fireEvent.click(screen.getByRole('button', { name: 'Regression basics' }));
    expect(source.navigate).toHaveBeenCalledWith('/brain?tab=memory&note=m1');
    expect(screen.getByText("2 points from this project's memory")).toBeTruthy();
    expect(screen.getByText('Show thinking')).toBeTruthy();
    expect(container.querySelector('[data-artifact-card="a1"]')!.textContent).toContain('Chart · version 2');
    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    expect(source.openArtifact).toHaveBeenCalledWith('a1', 2);
  });

  it('streams with thinking lines until text arrives, then the pending label under it', () => {
    const pending = { state: 'composing' as const, label: 'Thinking…' };
    const waiting = render(
      <ChatTranscript
        source={fakeSource([{ role: 'user', text: 'Hi' }, answer({ streaming: true, thinking: 'Hmm' })], {
          pending,
        })}
      />,
    );
    expect(waiting.container.querySelector('.thinking-line')).toBeTruthy();
    expect(screen.getByText('Thinking', { selector: 'summary' })).toBeTruthy();
    expect(screen.queryByText('Vessa')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Remember this' })).toBeNull();
    waiting.unmount();
    render(
      <ChatTranscript
        source={fakeSource([answer({ streaming: true, text: 'Partly' })], {
          pending: { state: 'working', label: 'Writing…' },
        })}
      />,
    );
    expect(screen.getByText('Vessa')).toBeTruthy();
    expect(screen.getByText('Writing…')).toBeTruthy();
  });

  it('shows the pending row before any answer streams', () => {
    render(
      <ChatTranscript
        source={fakeSource([{ role: 'user', text: 'Hi' }], {
          pending: { state: 'composing', label: 'Getting it ready…' },
        })}
      />,
    );
    expect(screen.getByRole('status').dataset.pending).toBe('composing');
  });

  it.each([
    [answer({ stopped: true }), 'Stopped before answering.'],
    [answer({ stopped: true, text: 'Half' }), 'Stopped.'],
  ])('says how it stopped', (m, text) => {
    render(<ChatTranscript source={fakeSource([m])} />);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('keeps partial text before the cut-off callout', () => {
    render(
      <ChatTranscript
        source={fakeSource([
          answer({ text: 'Variance is' }),
          { role: 'error', text: 'The answer was cut off.', cutOff: true },
        ])}
      />,
    );
    expect(screen.getByText('Variance is')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('That reply stopped part wayThe answer was cut off.');
  });
});

describe('errors', () => {
  it.each([
    [
      'Add your own AI key in Settings to ask about your units and notes.',
      undefined,
      'Vessa is not set up yet',
    ],
    ['Vessa needs the Lumora desktop app', undefined, 'Setup needs the Lumora desktop app'],
    ['AI is off for this assessment.', 'ai_off', 'Not sent'],
    ['The provider is busy.', undefined, "Couldn't get an answer"],
  ])('%s shows "%s"', (text, code, title) => {
    render(<ChatTranscript source={fakeSource([{ role: 'error', text, code }])} />);
    expect(screen.getByText(title)).toBeTruthy();
  });

  it('links an AI-off notice to the AI settings', () => {
    const source = fakeSource([{ role: 'error', text: 'No AI here.', code: 'ai_off' }]);
    render(<ChatTranscript source={source} />);
    fireEvent.click(screen.getByRole('button', { name: 'AI settings' }));
    expect(source.navigate).toHaveBeenCalledWith('/settings/ai');
  });
});

describe('remembering', () => {
  it('is disabled in incognito', () => {
    render(
      <ChatTranscript
        source={fakeSource([{ role: 'user', text: 'Hi' }, answer({ text: 'Hello' })], { incognito: true })}
      />,
    );
    for (const b of screen.getAllByRole('button', { name: 'Remember this' }) as HTMLButtonElement[]) {
      expect(b.disabled).toBe(true);
      expect(b.title).toBe('Incognito is on, so nothing is remembered.');
    }
  });

  it('reports the topic or the error', async () => {
    const source = fakeSource([answer({ text: 'Hello' })]);
    render(<ChatTranscript source={source} />);
    fireEvent.click(screen.getByRole('button', { name: 'Remember this' }));
    await waitFor(() => expect(screen.getByText('Remembered: Regression')).toBeTruthy());
    expect(source.rememberMessage).toHaveBeenCalledWith(0);
  });
});

describe('proposals', () => {
  const proposal = { id: 't1', kind: 'notes', why: 'You missed week 3.' };

  it('go to the link the accepted action returns', async () => {
    const source = fakeSource([{ role: 'proposal', proposal, state: 'open' }]);
    render(<ChatTranscript source={source} />);
    expect(screen.getByText('You missed week 3.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Yes, do it' }));
    await waitFor(() => expect(source.navigate).toHaveBeenCalledWith('/units/STAT1001/notes'));
  });

  it.each([
    [{ state: 'dismissed' as const }, 'Not now: Make a notes note?'],
    [{ state: 'done' as const }, 'Make a notes note'],
    [{ state: 'done' as const, result: 'Made the note.' }, 'Made the note.'],
  ])('read %o as %s', (over, text) => {
    render(<ChatTranscript source={fakeSource([{ role: 'proposal', proposal, ...over }])} />);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('offer to try again after an error', () => {
    const source = fakeSource([
      { role: 'proposal', proposal, state: 'open', error: 'The folder is missing.' },
    ]);
    render(<ChatTranscript source={source} />);
    expect(screen.getByRole('alert').textContent).toContain("That didn't work");
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    expect(source.dismissProposal).toHaveBeenCalledWith('t1');
  });
});

describe('the home of an empty chat', () => {
  it.each([
    [new Date(2026, 2, 2, 9), 'Sam', 'Good morning, Sam.'],
    [new Date(2026, 2, 2, 16, 59), null, 'Good afternoon.'],
    [new Date(2026, 2, 2, 17), 'Sam', 'Good evening, Sam.'],
  ])('greets at %s', (now, name, text) => {
    expect(timeGreeting(now, name)).toBe(text);
  });

  it('greets on the page, counts what it respects, and points to settings without AI', () => {
    const base = {
      onPage: true,
      firstName: 'Sam',
      platformLive: true,
      noteCount: 12,
      noAiCount: 1,
      navigate: vi.fn(),
    };
    const { rerender } = render(<ChatHome live {...base} />);
    expect(screen.getByText('Hi, Sam')).toBeTruthy();
    expect(screen.getByText('What are you working on?')).toBeTruthy();
    expect(screen.getByText('1 no-AI assessment respected')).toBeTruthy();
    expect(screen.getByText('12 notes in your folder')).toBeTruthy();
    rerender(<ChatHome live={false} {...base} />);
    fireEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    expect(base.navigate).toHaveBeenCalledWith('/settings/ai');
  });
});
