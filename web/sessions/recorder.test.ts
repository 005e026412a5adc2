import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { DictationOptions } from './dictation';
import {
  createRecorder,
  recordingNoteBusyMessage,
  recordingNoteInProgress,
  startCapture,
  type RecorderServices,
} from './recorder';
import { parseRecordingNote } from './recordingNote';
import { fakeNotes } from './testing/fakeNotes';

const press = new Date(2025, 2, 10, 9, 5, 0);
const lecturePath = 'ABCD1234/Lectures/Week 03/recording-2025-03-10-0905.md';

function setup(over: Partial<RecorderServices> = {}) {
  const notes = fakeNotes();
  let dictation: DictationOptions | null = null;
  const stopDictation = vi.fn(async () => {});
  const toasts: string[] = [];
  const services: Partial<RecorderServices> = {
    ...notes,
    now: () => Date.now(),
    startDictation: vi.fn(async (o: DictationOptions) => {
      dictation = o;
      return { startedAt: Date.now(), stop: stopDictation };
    }),
    readAudioDays: async () => '14',
    recordingDelete: vi.fn(async () => {}),
    recordingSummary: vi.fn(async () => ({ chunks: 1, seconds: 20.4 })),
    aiAllowedFor: () => true,
    runAssistant: vi.fn(async () => '# Key points\n- one'),
    teachingWeekOf: () => 3,
    micBusyText: () => null,
    retryMs: 500,
    ...over,
  };
  const recorder = createRecorder(services);
  recorder.attach({
    classItems: (day) => [
      {
        start: new Date(day.getFullYear(), day.getMonth(), day.getDate(), 9),
        end: new Date(day.getFullYear(), day.getMonth(), day.getDate(), 10),
        title: 'Lecture',
        unit: 'ABCD1234',
      },
    ],
    units: () => ['ABCD1234'],
    aiLive: () => true,
    rules: () => [],
    toast: (t) => toasts.push(t),
  });
  let n = 0;
  const say = (text: string, final = true, atMs = 1000) =>
    dictation!.onSegment({ id: `1-${n++}`, text, final, startedAt: recorder.getState().startedAt! + atMs });
  return { recorder, notes, services, toasts, say, stopDictation, dictation: () => dictation! };
}

beforeEach(() => {
  vi.useFakeTimers({ now: press });
});
afterEach(() => vi.useRealTimers());

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(' ');

describe('a lecture recorded from the timetable', () => {
  it('guesses the class, writes lines at most every five seconds, keeps the student edits and files the note', async () => {
    const { recorder, notes, toasts, say, dictation, services } = setup();
    await recorder.start();
    expect(dictation()).toMatchObject({ locale: 'en-AU', record: 'rec-20250310-090500', keepAudio: true });
    expect(recorder.getState()).toMatchObject({
      status: 'recording',
      kind: 'lecture',
      unit: 'ABCD1234',
      week: 3,
      title: 'ABCD1234 Lecture',
      notePath: lecturePath,
    });
    expect(parseRecordingNote(notes.files.get(lecturePath)!)).toMatchObject({
      durationS: 0,
      recording: 'rec-20250310-090500',
      lines: [],
    });

    say('first   words', true, 2000);
    say('half', false, 3000);
    await vi.advanceTimersByTimeAsync(4000);
    expect(parseRecordingNote(notes.files.get(lecturePath)!)!.lines).toEqual([]);
    await vi.advanceTimersByTimeAsync(1100);
    expect(parseRecordingNote(notes.files.get(lecturePath)!)!.lines).toEqual([
      { at: 2, text: 'first words' },
      { at: 3, text: 'half' },
    ]);
    notes.files.set(
      lecturePath,
      notes.files.get(lecturePath)!.replace('## Transcript', 'My aside.\n\n## Transcript'),
    );

    await vi.advanceTimersByTimeAsync(15_000);
    say(words(38), true, 20_000);
    const stopping = recorder.stop();
    expect(recorder.getState().status).toBe('stopping');
    await stopping;
    await recorder.settled();
    const note = notes.files.get(lecturePath)!;
    expect(note).toContain('My aside.');
    expect(parseRecordingNote(note)).toMatchObject({ durationS: 20, recording: 'rec-20250310-090500' });
    expect(parseRecordingNote(note)!.lines.map((l) => l.text)).toEqual(['first words', 'half', words(38)]);
    expect(recorder.getState()).toMatchObject({
      status: 'idle',
      saved: { path: lecturePath, where: 'ABCD1234, Week 03' },
      summarising: false,
    });
    expect(toasts).toEqual(['Saved to ABCD1234, Week 03']);
    expect(note).toContain('## Summary\n\n### Key points\n- one\n\n## Transcript');
    expect(services.runAssistant).toHaveBeenCalledOnce();
  });

  it.each([
    [39, false],
    [40, true],
  ])('a transcript of %i words is summarised: %s', async (count, asked) => {
    const { recorder, say, services } = setup();
    await recorder.start();
    say(words(count));
    await vi.advanceTimersByTimeAsync(20_000);
    await recorder.stop();
    await recorder.settled();
    expect(vi.mocked(services.runAssistant!).mock.calls.length).toBe(asked ? 1 : 0);
  });

  it('says while a note is being written and while its summary is', async () => {
    let answer: (text: string) => void = () => {};
    const { recorder, say } = setup({ runAssistant: () => new Promise((r) => (answer = r)) });
    await recorder.start();
    expect(recordingNoteBusyMessage(lecturePath, recordingNoteInProgress(recorder.getState()))).toBe(
      'Vessa is still writing this recording. Stop it first.',
    );
    say(words(40));
    await vi.advanceTimersByTimeAsync(20_000);
    await recorder.stop();
    expect(recordingNoteBusyMessage(lecturePath, recordingNoteInProgress(recorder.getState()))).toBe(
      'Vessa is still writing its summary.',
    );
    answer('Done.');
    await recorder.settled();
    expect(recordingNoteInProgress(recorder.getState())).toBeNull();
  });
});

describe('what is kept', () => {
  it('removes the note and the audio when nothing was said within 15 seconds', async () => {
    const { recorder, notes, toasts, services } = setup();
    await recorder.start();
    await vi.advanceTimersByTimeAsync(10_000);
    await recorder.stop();
    expect(notes.files.size).toBe(0);
    expect(services.recordingDelete).toHaveBeenCalledWith('rec-20250310-090500');
    expect(toasts).toEqual(['Nothing was said, so nothing was kept.']);
  });

  it('keeps a silent recording of 16 seconds', async () => {
    const { recorder, notes } = setup();
    await recorder.start();
    await vi.advanceTimersByTimeAsync(16_000);
    await recorder.stop();
    expect(notes.files.has(lecturePath)).toBe(true);
  });

  it('tries again to remove audio the back end still holds, and says so when it stays', async () => {
    const busy = vi
      .fn()
      .mockRejectedValueOnce(new Error('recording_in_progress'))
      .mockResolvedValue(undefined);
    const first = setup({ recordingDelete: busy });
    await first.recorder.start();
    const stopped = first.recorder.stop();
    await vi.advanceTimersByTimeAsync(600);
    await stopped;
    expect(busy).toHaveBeenCalledTimes(2);
    expect(first.toasts).toEqual(['Nothing was said, so nothing was kept.']);

    const stuck = setup({ recordingDelete: vi.fn().mockRejectedValue(new Error('recording_in_progress')) });
    await stuck.recorder.start();
    const stopping = stuck.recorder.stop();
    await vi.advanceTimersByTimeAsync(5000);
    await stopping;
    expect(stuck.toasts).toEqual([
      'Nothing was said, so the note was not kept. The audio could not be removed yet.',
    ]);
  });

  it("keeps no audio with Don't keep", async () => {
    const { recorder, notes, dictation, say } = setup({ readAudioDays: async () => '0' });
    await recorder.start();
    expect(dictation().keepAudio).toBe(false);
    say('hello');
    await vi.advanceTimersByTimeAsync(20_000);
    await recorder.stop();
    expect(notes.files.get(lecturePath)).not.toMatch(/^recording:/m);
  });
});

describe('the note while recording', () => {
  it('goes on in a numbered note when the note is deleted', async () => {
    const { recorder, notes, toasts, say } = setup();
    await recorder.start();
    notes.files.delete(lecturePath);
    notes.files.set(lecturePath.replace('.md', ' 2.md'), 'taken');
    say('after');
    await vi.advanceTimersByTimeAsync(5000);
    const moved = lecturePath.replace('.md', ' 3.md');
    expect(recorder.getState().notePath).toBe(moved);
    expect(toasts).toEqual([`The note was moved or deleted, so the rest is in ${moved}`]);
    expect(notes.files.get(moved)).toContain('] after');
  });

  it('moves the note when the unit changes, keeping the student text and taking the new heading', async () => {
    const { recorder, notes } = setup();
    await recorder.start();
    notes.files.set(
      lecturePath,
      notes.files.get(lecturePath)!.replace('## Transcript', 'Mine.\n\n## Transcript'),
    );
    await recorder.rename({ unit: 'EFGH5678' });
    const moved = 'EFGH5678/Lectures/Week 03/recording-2025-03-10-0905.md';
    expect(notes.files.has(lecturePath)).toBe(false);
    expect(recorder.getState()).toMatchObject({ notePath: moved, title: 'EFGH5678 Lecture' });
    expect(notes.files.get(moved)).toContain('# EFGH5678 Lecture, Week 3\n\nMine.');

    await recorder.rename({ unit: null, week: null, kind: 'meeting', title: 'Group: plan?' });
    expect(recorder.getState().notePath).toBe('Meetings/2025-03-10 0905 Group plan.md');
  });

  it('refuses to start while another dictation holds the microphone', async () => {
    const { recorder, toasts, services } = setup({
      micBusyText: () => 'The microphone is in use. Stop it there first.',
    });
    await recorder.start();
    expect(services.startDictation).not.toHaveBeenCalled();
    expect(recorder.getState()).toMatchObject({
      status: 'idle',
      error: 'The microphone is in use. Stop it there first.',
    });
    expect(toasts).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(12_000);
    expect(recorder.getState().error).toBeNull();
  });

  it('keeps a note that could not be written at the end for Save again', async () => {
    const { recorder, notes, say } = setup();
    await recorder.start();
    say('keep me');
    await vi.advanceTimersByTimeAsync(20_000);
    notes.failWrites.add(lecturePath);
    await recorder.stop();
    const st = recorder.getState();
    expect(st.unsaved).toMatchObject({ path: lecturePath, reason: 'the disk is full' });
    expect(st.error).toBe(
      "Couldn't save the recording to your notes: the disk is full. It's still on screen until you start another.",
    );
    notes.failWrites.clear();
    await recorder.retrySave();
    expect(recorder.getState()).toMatchObject({ unsaved: null, error: null, saved: { path: lecturePath } });
    expect(notes.files.get(lecturePath)).toContain('] keep me');
  });

  it('a stop pressed while starting ends the start and keeps nothing', async () => {
    let finish: () => void = () => {};
    const { recorder, notes } = setup({ readAudioDays: () => new Promise((r) => (finish = () => r('14'))) });
    const started = recorder.start();
    const stopped = recorder.stop();
    finish();
    await Promise.all([started, stopped]);
    expect(recorder.getState().status).toBe('idle');
    expect(notes.files.size).toBe(0);
  });

  it('Start capture records the class it was pressed under, outside the timetable guess', async () => {
    const { recorder, notes } = setup();
    vi.setSystemTime(new Date(2025, 2, 10, 14, 0));
    await startCapture('wxyz9876', 'tutorial', recorder, () => 4);
    expect(recorder.getState()).toMatchObject({
      status: 'recording',
      kind: 'tutorial',
      unit: 'WXYZ9876',
      week: 4,
      title: 'WXYZ9876 Tutorial',
    });
    expect([...notes.files.keys()]).toEqual(['WXYZ9876/Tutorials/Week 04/recording-2025-03-10-1400.md']);
    await recorder.stop();
    await startCapture('WXYZ9876', 'lecture', recorder, () => 'break');
    expect(recorder.getState()).toMatchObject({ kind: 'lecture', unit: 'WXYZ9876', week: null });
  });
});
