import { afterEach, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import { openExternalUrl } from './opener';

afterEach(() => vi.restoreAllMocks());

test.each([
  ['https://canvas.quenby.edu.au/profile/settings', 'https://canvas.quenby.edu.au/profile/settings'],
  ['https://maps.apple.com/?q=Building%2011', 'https://maps.apple.com/?q=Building%2011'],
  ['http://canvas.quenby.edu.au/', null],
  ['mailto:tutor@uni.edu.au', null],
  ['javascript:alert(1)', null],
  ['not an address', null],
])('openExternalUrl(%s) opens %s and nothing else', async (address, opened) => {
  const bridge = installFakeBridge({ 'plugin:opener|open_url': () => null });
  await openExternalUrl(address);
  expect(bridge.callsTo('plugin:opener|open_url')).toEqual(opened ? [{ url: opened }] : []);
});

test('a refusal of the opener reaches the caller', async () => {
  installFakeBridge({
    'plugin:opener|open_url': () => {
      throw 'Not allowed to open that address';
    },
  });
  await expect(openExternalUrl('https://console.x.ai/')).rejects.toBe('Not allowed to open that address');
});

test('outside the desktop app the address opens in a new tab', async () => {
  const open = vi.spyOn(window, 'open').mockReturnValue(null);
  await openExternalUrl('https://echo360.net.au/lesson/1');
  await openExternalUrl('http://echo360.net.au/');
  expect(open.mock.calls).toEqual([['https://echo360.net.au/lesson/1', '_blank', 'noopener,noreferrer']]);
});
