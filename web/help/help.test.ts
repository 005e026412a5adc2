import { describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing';
import {
  helpDetails,
  helpRequestProblem,
  helpSend,
  helpSendProblem,
  supportAddress,
  supportContextLine,
} from './help';

const req = (message: string, where = 'settings:help') => ({
  message,
  includeDetails: true,
  context: { where },
});

describe('helpRequestProblem', () => {
  it.each([
    ['hello', 'settings:help', null],
    ['   ', 'settings:help', 'bad_request'],
    ['', 'settings:help', 'bad_request'],
    ['x'.repeat(4000), 'settings:help', null],
    [`  ${'x'.repeat(4000)}  `, 'settings:help', null],
    ['x'.repeat(4001), 'settings:help', 'bad_request'],
    ['😀'.repeat(4000), 'settings:help', null],
    ['😀'.repeat(4001), 'settings:help', 'bad_request'],
    ['hi', 'crash:today_page-1', null],
    ['hi', '', 'bad_request'],
    ['hi', ' settings:help', 'bad_request'],
    ['hi', 'Settings:help', 'bad_request'],
    ['hi', 'a'.repeat(81), 'bad_request'],
    ['hi', 'a'.repeat(80), null],
  ])('case %#: place %s', (message, where, expected) => {
    expect(helpRequestProblem(req(message, where))).toBe(expected);
  });
});

describe('helpSend', () => {
  it('refuses a blank message without calling the back end', async () => {
    const bridge = installFakeBridge({ help_send: () => ({ ok: true }) });
    expect(await helpSend(req('  '))).toEqual({ ok: false, code: 'bad_request' });
    expect(bridge.callsTo('help_send')).toEqual([]);
  });

  it('sends the trimmed message and answers the back end', async () => {
    const bridge = installFakeBridge({ help_send: () => ({ ok: false, code: 'rate_limited' }) });
    expect(await helpSend(req('  it broke \n'))).toEqual({ ok: false, code: 'rate_limited' });
    expect(bridge.callsTo('help_send')).toEqual([
      { req: { message: 'it broke', includeDetails: true, context: { where: 'settings:help' } } },
    ]);
  });

  it('answers unavailable when the call rejects, as in a plain browser', async () => {
    expect(await helpSend(req('hello'))).toEqual({ ok: false, code: 'unavailable' });
    installFakeBridge({
      help_send: () => {
        throw new Error('boom');
      },
    });
    expect(await helpSend(req('hello'))).toEqual({ ok: false, code: 'unavailable' });
  });
});

it('helpDetails is null outside the app and when the call rejects', async () => {
  expect(await helpDetails()).toBeNull();
  installFakeBridge({
    help_details: () => {
      throw new Error('no');
    },
  });
  expect(await helpDetails()).toBeNull();
  installFakeBridge({ help_details: () => ({ appVersion: '1.4.2', os: 'macOS 14.5' }) });
  expect(await helpDetails()).toEqual({ appVersion: '1.4.2', os: 'macOS 14.5' });
});

it.each([
  [{ appVersion: '1.4.2', os: 'macOS 14.5' }, 'settings:help', 'Lumora 1.4.2 · macOS 14.5 · settings:help'],
  [{ os: 'macOS 14.5' }, '', 'macOS 14.5'],
  [{ appVersion: '1.4.2' }, 'crash:x', 'Lumora 1.4.2 · crash:x'],
  [null, 'wizard:ai', 'wizard:ai'],
  [null, '', ''],
])('supportContextLine(%j, %s)', (details, extra, expected) => {
  expect(supportContextLine(details, extra)).toBe(expected);
});

it.each([
  [
    'bad_request',
    'x'.repeat(4001),
    'That is longer than 4000 characters.',
    'Shorten it a little and send it again.',
  ],
  ['bad_request', '  ', 'Write a message first.', 'A sentence or two about what happened is plenty.'],
  [
    'offline',
    'hi',
    "Couldn't reach Lumora.",
    'Check your internet and send it again. Your message is still here.',
  ],
  [
    'rate_limited',
    'hi',
    "That's a lot of messages in a short time.",
    `Wait an hour and send it again, or email ${supportAddress}. Your message is still here.`,
  ],
  [
    'unavailable',
    'hi',
    "Messages can't be sent from the app right now.",
    `Email ${supportAddress} instead. Your message is still here to copy.`,
  ],
] as const)('helpSendProblem(%s)', (code, message, title, body) => {
  expect(helpSendProblem(code, message)).toEqual({ title, body });
});
