// The voice panel over the real voice area: what the panel shows is the pack's state in this
// window, and its buttons reach the voice commands.
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import { renderWithFeatures } from '../testing/features';
import { voicePackState } from '../voice';
import { voiceFeature } from '../voice/feature';
import { VoicePanel } from './VoicePanel';

beforeEach(() => voicePackState.reset());

const statusLine = () => screen.getByRole('status').textContent;

it('in a browser the panel says where Vessa speaks', async () => {
  renderWithFeatures([voiceFeature], <VoicePanel />);
  await waitFor(() => expect(statusLine()).toBe('Vessa speaks in the desktop app.'));
  expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
    'Vessa',
    'Heart (American)',
    'Emma (British)',
    'Isabella (British)',
    'George (British)',
    'Michael (American)',
  ]);
});

it('opened before anything looked at the pack, the panel settles it: ready, removed, fetched again', async () => {
  let ready = true;
  let finish!: () => void;
  const bridge = installFakeBridge({
    voice_status: () => ({ ready, bytes: 340743432, voices: [], sampleRate: 24000 }),
    voice_remove: () => {
      ready = false;
      return null;
    },
    voice_download: (args) => {
      const id = (args as { onEvent: { __channel__: number } }).onEvent.__channel__;
      bridge.send(id, { kind: 'progress', received: 170371716, total: 340743432 });
      return new Promise((resolve) => {
        finish = () => {
          ready = true;
          resolve(null);
        };
      });
    },
  });
  renderWithFeatures([voiceFeature], <VoicePanel />);
  await waitFor(() => expect(statusLine()).toBe('On this computer and ready.'));

  fireEvent.click(screen.getByRole('button', { name: 'Remove (340 MB)' }));
  await waitFor(() => expect(statusLine()).toBe("Removed. Vessa's replies show as text."));
  expect(bridge.callsTo('voice_download')).toEqual([]);

  fireEvent.click(screen.getByRole('button', { name: 'Get it again' }));
  await waitFor(() => expect(statusLine()).toBe('Downloading, 50% of 340 MB.'));
  act(() => finish());
  await waitFor(() => expect(statusLine()).toBe('On this computer and ready.'));
  expect(bridge.callsTo('voice_status')).toHaveLength(2);
});

it('choosing a voice saves it where the player reads it', async () => {
  installFakeBridge({ voice_status: () => ({ ready: true }) });
  renderWithFeatures([voiceFeature], <VoicePanel />);
  fireEvent.change(screen.getByRole('combobox'), { target: { value: 'bm_george' } });
  expect(JSON.parse(localStorage.getItem('lumora-voice')!)).toEqual({ voice: 'bm_george', speed: 1, v: 2 });
  await waitFor(() => expect(statusLine()).toBe('On this computer and ready.'));
});
