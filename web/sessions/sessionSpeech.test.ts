import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { holdMic } from './dictation';
import { clientSpeech } from './sessionSpeech';
import { installFakeIpc, removeFakeIpc } from './testing/fakeIpc';
import { useSessionDictation } from './useSessionDictation';

afterEach(() => removeFakeIpc());

function dictate() {
  const taken: string[] = [];
  const hook = renderHook(() => useSessionDictation(clientSpeech(), (t) => taken.push(t)));
  return { ...hook, taken };
}

describe("the session page's dictation through the dictation client", () => {
  it('starts a plain dictation, takes each final segment once and follows the end', async () => {
    const ipc = installFakeIpc({
      speech_availability: () => 'available',
      speech_start: () => ({ session: 7 }),
      speech_stop: () => null,
    });
    const { result, taken } = dictate();
    await waitFor(() => expect(result.current.usable).toBe(true));
    await act(() => result.current.start());
    expect(ipc.calls.find((c) => c.cmd === 'speech_start')?.args).toMatchObject({ record: null });
    expect(result.current.state).toBe('listening');
    act(() => {
      ipc.send({ kind: 'segment', id: '7-1', text: 'go for', final: false, startedAt: 1 });
      ipc.send({ kind: 'segment', id: '7-1', text: 'go forward', final: true, startedAt: 1 });
      ipc.send({ kind: 'segment', id: '7-1', text: 'go forward', final: true, startedAt: 1 });
    });
    expect(taken).toEqual(['go forward']);
    act(() => ipc.send({ kind: 'ended' }));
    expect(result.current.state).toBe('idle');
  });

  it('says so and starts nothing while a recording holds the microphone', async () => {
    const ipc = installFakeIpc({ speech_availability: () => 'available' });
    const release = holdMic('recording');
    try {
      const { result } = dictate();
      await waitFor(() => expect(result.current.usable).toBe(true));
      await act(() => result.current.start());
      expect(result.current.error).toBe('Vessa is recording. Stop the recording to use the mic here.');
      expect(ipc.count('speech_start')).toBe(0);
    } finally {
      release();
    }
  });

  it('words an error from the back end and stops', async () => {
    const ipc = installFakeIpc({
      speech_availability: () => 'available',
      speech_start: () => ({ session: 8 }),
      speech_stop: () => null,
    });
    const { result } = dictate();
    await waitFor(() => expect(result.current.usable).toBe(true));
    await act(() => result.current.start());
    act(() => ipc.send({ kind: 'error', error: 'interrupted' }));
    expect(result.current.state).toBe('idle');
    expect(result.current.error).toBe(
      'Transcription was interrupted. Press the mic to carry on; everything so far is in the transcript.',
    );
    await waitFor(() => expect(ipc.count('speech_stop')).toBe(1));
  });
});
