import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  createSegmentStore,
  micBusyText,
  holdMic,
  speechAvailability,
  SpeechStartError,
  startDictation,
  type Segment,
} from './dictation';
import { installFakeIpc, removeFakeIpc } from './testing/fakeIpc';

const recordingText = 'Vessa is recording. Stop the recording to use the mic here.';
const busyText = 'The microphone is in use. Stop it there first.';

function options(over: Partial<Parameters<typeof startDictation>[0]> = {}) {
  const seen: Segment[] = [];
  const errors: string[] = [];
  return {
    seen,
    errors,
    opts: { onSegment: (s: Segment) => seen.push(s), onError: (c: string) => errors.push(c), ...over },
  };
}

afterEach(() => {
  removeFakeIpc();
  vi.useRealTimers();
});

describe('who holds the microphone', () => {
  it.each([
    // [recording holds, other holds, text for a recording, text for anything else]
    [0, 0, null, null],
    [1, 0, recordingText, recordingText],
    [0, 1, busyText, null],
    [1, 1, recordingText, recordingText],
  ])('with %i recording and %i other holds', (rec, other, forRecording, forOther) => {
    const releases = [
      ...Array.from({ length: rec }, () => holdMic('recording')),
      ...Array.from({ length: other }, () => holdMic('other')),
    ];
    expect(micBusyText('recording')).toBe(forRecording);
    expect(micBusyText('other')).toBe(forOther);
    for (const r of releases) {
      r();
      r();
    }
    expect(micBusyText('recording')).toBeNull();
  });

  it('reads a null recording id as a plain dictation, so two may run side by side', async () => {
    vi.useFakeTimers();
    installFakeIpc({ speech_start: () => ({ session: 1, locale: 'en-US' }) });
    const a = await startDictation({ ...options().opts, record: null });
    expect(micBusyText('other')).toBeNull();
    expect(micBusyText('recording')).toBe(busyText);
    const b = await startDictation(options().opts);
    const stops = Promise.all([a.stop(), b.stop()]);
    await vi.advanceTimersByTimeAsync(3000);
    await stops;
    expect(micBusyText('recording')).toBeNull();
  });

  it('a start the back end refuses rejects with its sentence and leaves the counters as they were', async () => {
    installFakeIpc({
      speech_start: () => {
        throw new Error('recording_in_progress');
      },
    });
    const err = await startDictation({ ...options().opts, record: 'rec-20250310-090500' }).catch((e) => e);
    expect(err).toBeInstanceOf(SpeechStartError);
    expect(err).toMatchObject({
      name: 'SpeechStartError',
      code: 'recording_in_progress',
      message: recordingText,
    });
    expect(micBusyText('recording')).toBeNull();
  });

  it('refuses before sending anything while a recording holds the mic', async () => {
    const fake = installFakeIpc({ speech_start: () => ({ session: 1 }) });
    const release = holdMic('recording');
    await expect(startDictation(options().opts)).rejects.toMatchObject({ code: 'recording_in_progress' });
    expect(fake.count('speech_start')).toBe(0);
    release();
  });
});

describe('segments over the channel', () => {
  it.each([
    [
      'a repeated partial is passed once, a final with the same text still is',
      [
        { id: 'a', text: 'hello', final: false },
        { id: 'a', text: 'hello', final: false },
        { id: 'a', text: 'hello', final: true },
      ],
      ['hello/false', 'hello/true'],
    ],
    [
      'nothing after a final passes',
      [
        { id: 'a', text: 'one', final: true },
        { id: 'a', text: 'one two', final: false },
        { id: 'a', text: 'one two', final: true },
      ],
      ['one/true'],
    ],
    [
      'a first blank final is dropped, a later blank final passes',
      [
        { id: 'a', text: ' ', final: true },
        { id: 'b', text: 'x', final: false },
        { id: 'b', text: '', final: true },
      ],
      ['x/false', '/true'],
    ],
  ])('%s', (_name, messages, expected) => {
    const seen: string[] = [];
    const store = createSegmentStore((s) => seen.push(`${s.text}/${s.final}`));
    for (const m of messages) store.handle({ ...m, startedAt: 0 });
    expect(seen).toEqual(expected);
  });

  it('passes endedAt only when the message has it, reports one error as a known code, then ends', async () => {
    const fake = installFakeIpc({ speech_start: () => ({ session: 4, audioStartedAt: 1000 }) });
    const { seen, errors, opts } = options({ record: 'rec-20250310-090500', keepAudio: true });
    const onAudioStopped = vi.fn();
    const handle = await startDictation({ ...opts, onAudioStopped });
    expect(handle.startedAt).toBe(1000);
    expect(fake.calls[0]).toMatchObject({
      cmd: 'speech_start',
      args: { locale: null, record: 'rec-20250310-090500', keepAudio: true },
    });
    fake.send({ kind: 'segment', id: '4-1', text: 'hi', final: false, startedAt: 1200 });
    fake.send({ kind: 'segment', id: '4-1', text: 'hi there', final: true, startedAt: 1200, endedAt: 1900 });
    fake.send({ kind: 'error', error: 'disk_on_fire' });
    fake.send({ kind: 'error', error: 'interrupted' });
    fake.send({ kind: 'audio_stopped' });
    fake.send('junk');
    expect(seen).toEqual([
      { id: '4-1', text: 'hi', final: false, startedAt: 1200 },
      { id: '4-1', text: 'hi there', final: true, startedAt: 1200, endedAt: 1900 },
    ]);
    expect(errors).toEqual(['unknown']);
    expect(onAudioStopped).toHaveBeenCalledOnce();
    expect(micBusyText('other')).toBe(recordingText);
    fake.send({ kind: 'ended' });
    expect(micBusyText('other')).toBeNull();
    fake.send({ kind: 'segment', id: '4-2', text: 'late', final: true, startedAt: 2000 });
    expect(seen).toHaveLength(2);
    await handle.stop();
    expect(fake.count('speech_stop')).toBe(0);
  });
});

describe('stopping', () => {
  it('stops once when asked twice, and waits for ended', async () => {
    const fake = installFakeIpc({ speech_start: () => ({ session: 9 }) });
    const handle = await startDictation(options().opts);
    const first = handle.stop();
    expect(handle.stop()).toBe(first);
    await Promise.resolve();
    await Promise.resolve();
    fake.send({ kind: 'ended' });
    await first;
    expect(fake.calls.filter((c) => c.cmd === 'speech_stop')).toEqual([
      { cmd: 'speech_stop', args: { session: 9 } },
    ]);
  });

  it('completes after three seconds when the back end never ends, and releases the mic', async () => {
    vi.useFakeTimers();
    installFakeIpc({
      speech_start: () => ({ session: 2 }),
      speech_stop: () => {
        throw new Error('no such session');
      },
    });
    const handle = await startDictation({ ...options().opts, record: 'rec-20250310-090500' });
    let done = false;
    void handle.stop().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(2900);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(done).toBe(true);
    expect(micBusyText('other')).toBeNull();
  });

  it('stops when the page goes away', async () => {
    const fake = installFakeIpc({ speech_start: () => ({ session: 3 }) });
    await startDictation(options().opts);
    window.dispatchEvent(new Event('pagehide'));
    await Promise.resolve();
    expect(fake.count('speech_stop')).toBe(1);
    fake.send({ kind: 'ended' });
  });
});

describe('outside the desktop app', () => {
  beforeEach(removeFakeIpc);
  it('answers not supported and refuses to start', async () => {
    expect(await speechAvailability()).toBe('not_supported');
    await expect(startDictation(options().opts)).rejects.toMatchObject({ code: 'on_device_unavailable' });
  });
  it('reads an unknown availability as not supported', async () => {
    installFakeIpc({ speech_availability: () => 'maybe' });
    expect(await speechAvailability()).toBe('not_supported');
  });
});
