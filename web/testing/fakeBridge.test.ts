import { expect, test } from 'vitest';
import { Channel, emit, invoke, isDesktopApp, listen } from '../bridge';
import { installFakeBridge } from './fakeBridge';

test('outside the fake the page is not in the desktop app', () => {
  expect(isDesktopApp()).toBe(false);
});

test('commands answer by name, errors arrive as their text, unknown names are not found', async () => {
  const fake = installFakeBridge({ settings_defaults: () => ({ vaultPath: 'Documents/Lumora' }) });
  fake.handle('secret_set', () => {
    throw new Error('Add your Canvas token in Settings');
  });
  expect(isDesktopApp()).toBe(true);
  await expect(invoke('settings_defaults')).resolves.toEqual({ vaultPath: 'Documents/Lumora' });
  await expect(invoke('secret_set', { key: 'canvas_token' })).rejects.toBe(
    'Add your Canvas token in Settings',
  );
  await expect(invoke('nope')).rejects.toBe('Command nope not found');
  expect(fake.callsTo('secret_set')).toEqual([{ key: 'canvas_token' }]);
});

test('events travel both ways and channels deliver in order', async () => {
  const fake = installFakeBridge();
  const got: unknown[] = [];
  const stop = await listen('vessa://nudge', (e) => got.push(e.payload));
  fake.emit('vessa://nudge', { n: 1 });
  await emit('vessa://nudge', { n: 2 });
  stop();
  fake.emit('vessa://nudge', { n: 3 });
  expect(got).toEqual([{ n: 1 }, { n: 2 }]);
  expect(fake.emitted).toEqual([{ event: 'vessa://nudge', payload: { n: 2 } }]);

  const seen: unknown[] = [];
  fake.handle('voice_download', (args) => {
    const id = (args as { onEvent: { __channel__: number } }).onEvent.__channel__;
    fake.send(id, { kind: 'progress', received: 1, total: 2 });
    fake.send(id, { kind: 'done' });
    return null;
  });
  const ch = new Channel((m) => seen.push(m));
  await invoke('voice_download', { onEvent: ch });
  expect(seen).toEqual([{ kind: 'progress', received: 1, total: 2 }, { kind: 'done' }]);
  ch.close();
  expect(fake.openChannels()).toEqual([]);
});
