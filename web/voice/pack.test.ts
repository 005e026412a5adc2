import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../testing/fakeBridge';
import { voiceSentences, voiceStatus } from './commands';
import { ensureVoice, refreshVoiceStatus, removeVoice, useVoiceStatus, voicePackState } from './pack';
import { VOICE_CHANGED } from './voices';

afterEach(() => {
  voicePackState.reset();
});

/** A download that waits until the test ends it; `send` puts a message on its channel. */
function scriptedDownload(bridge: FakeBridge) {
  let finish!: (error?: string) => void;
  let channel = 0;
  bridge.handle('voice_download', (args) => {
    channel = (args as { onEvent: { __channel__: number } }).onEvent.__channel__;
    return new Promise((resolve, reject) => {
      finish = (error) => (error ? reject(new Error(error)) : resolve(null));
    });
  });
  return {
    send: (m: unknown) => bridge.send(channel, m),
    finish: (error?: string) => finish(error),
  };
}

function countChanges() {
  const seen = { count: 0 };
  const on = () => seen.count++;
  window.addEventListener(VOICE_CHANGED, on);
  return { seen, stop: () => window.removeEventListener(VOICE_CHANGED, on) };
}

describe('outside the desktop app', () => {
  it('nothing can speak: the pack reads as missing for the browser', async () => {
    await ensureVoice(true);
    expect(voicePackState.get()).toEqual({ state: 'missing', reason: 'browser' });
    voicePackState.reset();
    await refreshVoiceStatus();
    expect(voicePackState.get()).toEqual({ state: 'missing', reason: 'browser' });
    expect(await voiceStatus()).toMatchObject({ ready: false, bytes: 340000000, sampleRate: 24000 });
    expect((await voiceStatus()).voices.map((v) => v.id)).toEqual([
      'vessa',
      'af_heart',
      'bf_emma',
      'bf_isabella',
      'bm_george',
      'am_michael',
    ]);
  });

  it.each([
    ['# A *bold* claim. Then `code`! Why? ', ['A bold claim.', 'Then code!', 'Why?']],
    ['> quoted_text without an end', ['quotedtext without an end']],
    ['Dr. Who.', ['Dr.', 'Who.']],
    ['   ', []],
  ])('voiceSentences cuts %j without the back end', async (text, sentences) => {
    expect(await voiceSentences(text)).toEqual(sentences);
  });
});

describe('ensureVoice in the desktop app', () => {
  it('a ready pack is ready without a download', async () => {
    const bridge = installFakeBridge({ voice_status: () => ({ ready: true }) });
    await ensureVoice();
    expect(voicePackState.get()).toEqual({ state: 'ready' });
    expect(bridge.callsTo('voice_download')).toEqual([]);
  });

  it('a failed check shows the back end sentence', async () => {
    installFakeBridge({
      voice_status: () => {
        throw new Error("Couldn't find Lumora's data folder (no home)");
      },
    });
    await ensureVoice();
    expect(voicePackState.get()).toEqual({
      state: 'error',
      message: "Couldn't find Lumora's data folder (no home)",
    });
  });

  it('downloads a missing pack with its progress, then is ready and tells the window', async () => {
    const bridge = installFakeBridge({ voice_status: () => ({ ready: false }) });
    const download = scriptedDownload(bridge);
    const changes = countChanges();
    const run = ensureVoice();
    await vi.waitFor(() => expect(bridge.callsTo('voice_download')).toHaveLength(1));
    expect(voicePackState.get()).toEqual({ state: 'downloading', progress: 0 });
    const seen: number[] = [];
    for (const [received, total] of [
      [12600000, 340743432],
      [170371716, 340743432],
      [5, 0],
    ]) {
      download.send({ kind: 'progress', received, total });
      const s = voicePackState.get();
      seen.push(s.state === 'downloading' ? s.progress : -1);
    }
    download.send({ kind: 'done' });
    expect(seen.map((p) => Number(p.toFixed(4)))).toEqual([0.037, 0.5, 0]);
    expect(voicePackState.get().state).toBe('downloading');
    download.finish();
    await run;
    changes.stop();
    expect(voicePackState.get()).toEqual({ state: 'ready' });
    expect(changes.seen.count).toBe(1);
    expect(bridge.openChannels()).toEqual([]);
  });

  it('a failed download shows its sentence, and the next call tries again', async () => {
    const bridge = installFakeBridge({ voice_status: () => ({ ready: false }) });
    const download = scriptedDownload(bridge);
    const run = ensureVoice();
    await vi.waitFor(() => expect(bridge.callsTo('voice_download')).toHaveLength(1));
    download.finish('The voice download answered 404 for gb_gold.json.');
    await run;
    expect(voicePackState.get()).toEqual({
      state: 'error',
      message: 'The voice download answered 404 for gb_gold.json.',
    });
    const again = ensureVoice();
    await vi.waitFor(() => expect(bridge.callsTo('voice_download')).toHaveLength(2));
    download.finish();
    await again;
    expect(voicePackState.get()).toEqual({ state: 'ready' });
  });

  it('two calls during one run share it', async () => {
    const bridge = installFakeBridge({ voice_status: () => ({ ready: false }) });
    const download = scriptedDownload(bridge);
    const first = ensureVoice();
    const second = ensureVoice(true);
    expect(second).toBe(first);
    await vi.waitFor(() => expect(bridge.callsTo('voice_download')).toHaveLength(1));
    download.finish();
    await Promise.all([first, second]);
    expect(bridge.callsTo('voice_status')).toHaveLength(1);
    const later = ensureVoice();
    expect(later).not.toBe(first);
    await vi.waitFor(() => expect(bridge.callsTo('voice_download')).toHaveLength(2));
    download.finish();
    await later;
  });

  it('after a removal it downloads only when the student asks again, and then forgets the removal', async () => {
    const bridge = installFakeBridge({ voice_status: () => ({ ready: false }), voice_remove: () => null });
    const download = scriptedDownload(bridge);
    await removeVoice();
    await ensureVoice();
    expect(voicePackState.get()).toEqual({ state: 'missing', reason: 'removed' });
    expect(bridge.callsTo('voice_download')).toEqual([]);

    const forced = ensureVoice(true);
    await vi.waitFor(() => expect(bridge.callsTo('voice_download')).toHaveLength(1));
    expect(localStorage.getItem('lumora-voice-removed')).toBeNull();
    download.finish();
    await forced;
    expect(voicePackState.get()).toEqual({ state: 'ready' });
  });
});

describe('removeVoice', () => {
  it('marks the removal, shows it and tells the window', async () => {
    const bridge = installFakeBridge({ voice_remove: () => null });
    voicePackState.set({ state: 'ready' });
    const changes = countChanges();
    await removeVoice();
    changes.stop();
    expect(bridge.callsTo('voice_remove')).toHaveLength(1);
    expect(localStorage.getItem('lumora-voice-removed')).toBe('1');
    expect(voicePackState.get()).toEqual({ state: 'missing', reason: 'removed' });
    expect(changes.seen.count).toBe(1);
  });

  it('a failure reaches the caller and changes nothing', async () => {
    installFakeBridge({
      voice_remove: () => {
        throw new Error("Couldn't remove the voice (Permission denied)");
      },
    });
    voicePackState.set({ state: 'ready' });
    await expect(removeVoice()).rejects.toBe("Couldn't remove the voice (Permission denied)");
    expect(localStorage.getItem('lumora-voice-removed')).toBeNull();
    expect(voicePackState.get()).toEqual({ state: 'ready' });
  });
});

describe('the pack across windows', () => {
  /** A second window of the app: its own copy of the module, the same local storage. */
  async function otherWindow() {
    vi.resetModules();
    return import('./pack');
  }

  it('each window holds its own state; a removal in one is honoured by the others', async () => {
    const bridge = installFakeBridge({ voice_status: () => ({ ready: false }), voice_remove: () => null });
    const download = scriptedDownload(bridge);
    const popover = await otherWindow();

    const fetching = ensureVoice();
    await vi.waitFor(() => expect(voicePackState.get().state).toBe('downloading'));
    // The other window only looks: the pack is not there for it yet, and it starts no download.
    await popover.refreshVoiceStatus();
    expect(popover.voicePackState.get()).toEqual({ state: 'missing', reason: 'waiting' });
    expect(bridge.callsTo('voice_download')).toHaveLength(1);

    download.finish();
    await fetching;
    bridge.handle('voice_status', () => ({ ready: true }));
    expect(popover.voicePackState.get().state).toBe('missing');
    await popover.refreshVoiceStatus();
    expect(popover.voicePackState.get()).toEqual({ state: 'ready' });

    // Removed here; a window that starts later sees the removal and fetches nothing.
    await removeVoice();
    bridge.handle('voice_status', () => ({ ready: false }));
    const later = await otherWindow();
    await later.ensureVoice();
    expect(later.voicePackState.get()).toEqual({ state: 'missing', reason: 'removed' });
    expect(popover.voicePackState.get()).toEqual({ state: 'ready' });
    expect(bridge.callsTo('voice_download')).toHaveLength(1);
  });

  it('refreshVoiceStatus shows a failed check as its sentence', async () => {
    installFakeBridge({
      voice_status: () => {
        throw new Error('Vessa is not here');
      },
    });
    await refreshVoiceStatus();
    expect(voicePackState.get()).toEqual({ state: 'error', message: 'Vessa is not here' });
  });
});

it('useVoiceStatus draws again on every change of the state', () => {
  const { result } = renderHook(() => useVoiceStatus());
  expect(result.current).toEqual({ state: 'unknown' });
  act(() => voicePackState.set({ state: 'downloading', progress: 0.25 }));
  expect(result.current).toEqual({ state: 'downloading', progress: 0.25 });
  act(() => voicePackState.set({ state: 'ready' }));
  expect(result.current).toEqual({ state: 'ready' });
});
