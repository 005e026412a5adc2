import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { DictationOptions } from './dictation';
import { createRecorder, type RecorderServices } from './recorder';
import { RecorderHost } from './RecorderHost';
import { RecordingDetails } from './RecordingDetails';
import { RecordingPill } from './RecordingPill';
import { fakeNotes } from './testing/fakeNotes';
import { installFakeIpc, removeFakeIpc } from './testing/fakeIpc';

afterEach(() => {
  cleanup();
  removeFakeIpc();
  vi.useRealTimers();
});

function recorderWith(over: Partial<RecorderServices> = {}) {
  const notes = fakeNotes();
  let dictation: DictationOptions | null = null;
  let endStop: () => void = () => {};
  const recorder = createRecorder({
    ...notes,
    startDictation: async (o) => {
      dictation = o;
      return { startedAt: Date.now(), stop: () => new Promise<void>((r) => (endStop = r)) };
    },
    readAudioDays: async () => '14',
    recordingDelete: async () => {},
    recordingSummary: async () => ({ chunks: 1, seconds: 30 }),
    aiAllowedFor: () => false,
    teachingWeekOf: () => 5,
    micBusyText: () => null,
    ...over,
  });
  return {
    recorder,
    notes,
    say: (text: string) => dictation!.onSegment({ id: 'a', text, final: true, startedAt: Date.now() }),
    endStop: () => endStop(),
  };
}

describe('the recording pill', () => {
  it('renders nothing outside the desktop app', () => {
    const { container } = render(<RecordingPill available={false} recorder={recorderWith().recorder} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('records, shows the live pill, reads Saving between Stop and the filed note, then says where it went', async () => {
    const { recorder, say, endStop, notes } = recorderWith();
    render(
      <MemoryRouter>
        <RecordingPill available recorder={recorder} />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Record' }));
    const live = await screen.findByRole('group', { name: 'Recording' });
    expect(live).toHaveTextContent('0:00');
    expect(screen.getByTitle('Change what this is')).toHaveTextContent('Recording');
    act(() => say('a few words here'));
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    const saving = await screen.findByRole('button', { name: 'Saving' });
    expect(saving).toBeDisabled();
    await act(async () => endStop());
    expect(await screen.findByRole('status')).toHaveTextContent('Saved to Recordings.');
    const href = decodeURIComponent(screen.getByRole('link', { name: 'Open' }).getAttribute('href')!);
    expect(href.replace(/\+/g, ' ')).toContain([...notes.files.keys()][0]!);
    expect(screen.getByRole('button', { name: 'Record' })).toBeEnabled();
  });
});

describe('what is this', () => {
  async function recordingLecture() {
    const r = recorderWith();
    await r.recorder.start({ kind: 'lecture', unit: 'ABCD1234', week: null });
    render(<RecordingDetails units={['ABCD1234', 'EFGH5678']} recorder={r.recorder} />);
    return r;
  }

  it('reads the week typed, moving the note to that week, and none past 13', async () => {
    const { recorder, notes } = await recordingLecture();
    const week = screen.getByLabelText('Week');
    fireEvent.change(week, { target: { value: '3' } });
    await waitFor(() => expect(recorder.getState().week).toBe(3));
    await recorder.settled();
    expect([...notes.files.keys()]).toEqual([
      expect.stringMatching(/^ABCD1234\/Lectures\/Week 03\/recording-/),
    ]);
    fireEvent.change(week, { target: { value: '14' } });
    await waitFor(() => expect(recorder.getState().week).toBeNull());
  });

  it('clears the week with the unit, and fills it in when a unit is chosen', async () => {
    const { recorder } = await recordingLecture();
    fireEvent.change(screen.getByLabelText('Unit'), { target: { value: '' } });
    await waitFor(() => expect(recorder.getState()).toMatchObject({ unit: null, week: null }));
    expect(screen.queryByLabelText('Week')).toBeNull();
    fireEvent.change(screen.getByLabelText('Unit'), { target: { value: 'EFGH5678' } });
    await waitFor(() =>
      expect(recorder.getState()).toMatchObject({ unit: 'EFGH5678', week: 5, title: 'EFGH5678 Lecture' }),
    );
    fireEvent.click(screen.getByRole('radio', { name: 'Meeting' }));
    await waitFor(() => expect(recorder.getState()).toMatchObject({ kind: 'meeting', title: '' }));
  });

  it('commits a typed title on leaving the field, and on closing the popover', async () => {
    const { recorder } = recorderWith();
    await recorder.start({ kind: 'meeting' });
    render(
      <MemoryRouter>
        <RecordingPill available recorder={recorder} />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByTitle('Change what this is'));
    const title = await screen.findByLabelText('Title');
    expect(title).toHaveAttribute('placeholder', 'Meeting');
    fireEvent.change(title, { target: { value: 'Group sync' } });
    fireEvent.keyDown(title, { key: 'Escape' });
    await waitFor(() => expect(recorder.getState().title).toBe('Group sync'));
  });
});

describe('the recorder host', () => {
  it('answers a quit at once when nothing records, and sweeps once per launch', async () => {
    const fake = installFakeIpc({
      recording_sweep: () => 0,
      settings_defaults: () => ({ recordingAudioDays: '30' }),
    });
    const { recorder } = recorderWith();
    const first = render(<RecorderHost recorder={recorder} />);
    await waitFor(() => expect(fake.listening('recording://quit')).toBe(1));
    await waitFor(() => expect(fake.count('recording_sweep')).toBe(1));
    fake.emit('recording://quit');
    await waitFor(() => expect(fake.count('recording_quit_done')).toBe(1));
    first.unmount();
    expect(fake.listening('recording://quit')).toBe(0);
    render(<RecorderHost recorder={recorder} />);
    await waitFor(() => expect(fake.listening('recording://quit')).toBe(1));
    expect(fake.count('recording_sweep')).toBe(1);
  });

  it('files a running recording before answering the quit, without a summary', async () => {
    const fake = installFakeIpc({});
    const { recorder, say, endStop, notes } = recorderWith({ aiAllowedFor: () => true });
    render(<RecorderHost recorder={recorder} />);
    await recorder.start({ kind: 'other' });
    say('said before quitting');
    await waitFor(() => expect(fake.listening('recording://quit')).toBe(1));
    fake.emit('recording://quit');
    await waitFor(() => expect(recorder.getState().status).toBe('stopping'));
    expect(fake.count('recording_quit_done')).toBe(0);
    endStop();
    await waitFor(() => expect(fake.count('recording_quit_done')).toBe(1));
    expect([...notes.files.values()][0]).toContain('said before quitting');
    expect(recorder.getState().summarising).toBe(false);
  });
});
