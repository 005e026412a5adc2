import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { recordingNoteText, type RecordingNoteFields } from './recordingNote';
import type { AudioOut } from './recordingPlayer';
import type { ChunkList } from './recordings';
import { playingLine, RecordingView } from './RecordingView';

const note = (over: Partial<RecordingNoteFields> = {}) =>
  recordingNoteText({
    kind: 'lecture',
    unit: 'ABCD1234',
    week: 3,
    title: 'ABCD1234 Lecture',
    date: '2026-03-16',
    started: '2026-03-16T09:00:00+11:00',
    durationS: 40,
    recording: 'rec-20260316-090000',
    summary: '### Key points\n- sampling',
    lines: [
      { at: 2, text: 'welcome back' },
      { at: 31, text: 'now the sampling part' },
    ],
    ...over,
  });

function services(list: Partial<ChunkList>) {
  const started: number[] = [];
  const out: AudioOut = {
    decode: async () => ({ duration: 20 }),
    start: (_clip, offset) => {
      started.push(offset);
      return { stop: () => {}, at: () => offset };
    },
  };
  return {
    started,
    s: {
      list: vi.fn(async () => ({
        id: 'rec-20260316-090000',
        startedAt: 0,
        chunks: [],
        live: false,
        ...list,
      })),
      fetch: vi.fn(async () => new Uint8Array([1])),
      out: () => out,
    },
  };
}

const twoChunks = [
  { file: 'a', startMs: 0, durationMs: 20_000 },
  { file: 'b', startMs: 20_000, durationMs: 20_000 },
];

describe('a recording note on the note page', () => {
  it.each([
    ['audio not kept', { recording: null }, {}, 'No audio kept for this one. The transcript stays.'],
    ['audio swept', {}, { chunks: [] }, "The audio isn't kept any more. The transcript stays."],
    ['still recording', {}, { chunks: [], live: true }, "Recording now. The audio plays once it's finished."],
  ])('%s', async (_, fields, list, text) => {
    render(<RecordingView content={note(fields)} services={services(list).s} />);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByText('now the sampling part')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Play from here' })).toBeNull();
  });

  it('shows the summary, plays a line from its time, and moves by five seconds from the keys', async () => {
    const { s, started } = services({ chunks: twoChunks, live: true });
    render(<RecordingView content={note()} services={s} />);
    expect(await screen.findByText('Still recording')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Key points' })).toBeInTheDocument();
    expect(screen.getByText('0:40')).toBeInTheDocument();

    const lines = screen.getAllByRole('button', { name: 'Play from here' });
    await act(async () => fireEvent.click(lines[1]!));
    expect(started).toEqual([11]);
    expect(screen.getByRole('button', { name: 'Pause' })).toBeInTheDocument();
    expect(screen.getByText('now the sampling part').closest('li')).toHaveAttribute('aria-current', 'true');

    const slider = screen.getByRole('slider', { name: 'Position in the recording' });
    await act(async () => fireEvent.keyDown(slider, { key: 'ArrowLeft' }));
    expect(started.at(-1)).toBe(6);
    await act(async () => fireEvent.keyDown(slider, { key: 'Home' }));
    expect(started.at(-1)).toBe(0);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Pause' })));
    await act(async () => fireEvent.keyDown(slider, { key: 'End' }));
    expect(screen.getByTestId('elapsed')).toHaveTextContent('0:40');
  });

  it('marks the last line whose time has come', () => {
    const lines = [{ at: 2 }, { at: 31 }];
    expect([0, 2, 30, 31, 99].map((p) => playingLine(lines, p))).toEqual([-1, 0, 0, 1, 1]);
  });
});
