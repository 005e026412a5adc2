import { describe, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../testing';
import {
  fireCommand,
  notchStatus,
  onDock,
  onDrag,
  orbDrag,
  postVessaNotice,
  publishChat,
  refsCopy,
  refsFetch,
  screenCapture,
  screenRequest,
  screenStatus,
  takeDroppedFile,
  vessaNotifySeed,
} from './bridge';

const notice = { id: 'due:1', title: 't', body: 'b', now: 600 };

describe('outside the desktop app', () => {
  test.each([
    ['screenCapture', () => screenCapture(), 'Explain my screen needs the Lumora desktop app'],
    ['takeDroppedFile', () => takeDroppedFile('t'), 'Dropping a file needs the Lumora desktop app'],
    ['refsFetch', () => refsFetch(), 'Paste link needs the Lumora desktop app'],
  ])('%s throws its sentence', async (_name, call, sentence) => {
    await expect(call()).rejects.toThrow(sentence);
  });

  test.each([
    ['postVessaNotice', () => postVessaNotice(notice), false],
    ['vessaNotifySeed', () => vessaNotifySeed(['a']), false],
    ['screenStatus', () => screenStatus(), false],
    ['screenRequest', () => screenRequest(), false],
    ['refsCopy', () => refsCopy('x'), false],
    ['notchStatus', () => notchStatus(), null],
  ])('%s answers %s', async (_name, call, out) => {
    expect(await call()).toBe(out);
  });

  test('publishing does nothing and listening gives a no-op unlisten', async () => {
    await expect(
      publishChat({ messages: [], pending: null, live: false, incognito: false }),
    ).resolves.toBeUndefined();
    const stop = await onDrag(() => {});
    expect(() => stop()).not.toThrow();
  });
});

describe('answers in the desktop app', () => {
  const failing = () => {
    throw new Error('boom');
  };
  test.each([
    [
      'vessaNotifySeed on a failure counts as seeded',
      { vessa_notify_seed: failing },
      () => vessaNotifySeed([]),
      true,
    ],
    [
      'vessaNotifySeed takes only exactly true',
      { vessa_notify_seed: () => 'true' },
      () => vessaNotifySeed([]),
      false,
    ],
    [
      'postVessaNotice on a failure is not posted',
      { vessa_notify: failing },
      () => postVessaNotice(notice),
      false,
    ],
    ['postVessaNotice true', { vessa_notify: () => true }, () => postVessaNotice(notice), true],
    ['screenStatus on a failure', { vessa_screen_status: failing }, () => screenStatus(), false],
    ['notchStatus on a failure', { vessa_notch_status: failing }, () => notchStatus(), null],
  ])('%s', async (_name, handlers, call, out) => {
    installFakeBridge(handlers);
    expect(await call()).toBe(out);
  });

  test('the capture error sentence passes unchanged', async () => {
    installFakeBridge({
      vessa_screen_capture: () => {
        throw new Error('No window was picked');
      },
    });
    await expect(screenCapture()).rejects.toBe('No window was picked');
  });

  test('fireCommand logs "<command> failed" and resolves', async () => {
    installFakeBridge({ vessa_orb_drop: failing });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(fireCommand('vessa_orb_drop')).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith('vessa_orb_drop failed', 'boom');
    warn.mockRestore();
  });

  test('the orb sends deltas only', async () => {
    const bridge = installFakeBridge({ vessa_orb_drag: () => null });
    await orbDrag(5, -3);
    expect(bridge.callsTo('vessa_orb_drag')).toEqual([{ dx: 5, dy: -3 }]);
  });

  test.each([
    ['file', 'file'],
    ['ask', 'ask'],
    ['drop', null],
    [null, null],
    [1, null],
  ])('a drag side of %o arrives as %o', async (payload, out) => {
    const bridge = installFakeBridge();
    const got: unknown[] = [];
    await onDrag((side) => got.push(side));
    bridge.emit('vessa://drag', payload);
    expect(got).toEqual([out]);
  });

  test.each([
    [true, true],
    ['true', false],
    [1, false],
    [false, false],
  ])('a dock payload of %o counts as %o', async (payload, out) => {
    const bridge = installFakeBridge();
    const got: boolean[] = [];
    await onDock((d) => got.push(d));
    bridge.emit('vessa://dock', payload);
    expect(got).toEqual([out]);
  });
});
