import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetProvidersStatus, providerIds } from './providers';
import { renderHook } from '@testing-library/react';
import { clearKeyCheck, recordKeyCheck, useKeyCheck, type KeyCheckResult } from './keyCheck';
import { installFakeBridge, type FakeBridge } from '../testing/fakeBridge';
import { fakeProviders } from '../testing/fakeProviders';
import { aiTone, checkProviderKey, couldNotSaveKey, saveProviderKey } from './aiKeys';

const checkOf = (bridge: FakeBridge) =>
  bridge.callsTo('ai_key_check') as { provider: string; key?: string }[];

beforeEach(() => resetProvidersStatus());
afterEach(() => {
  for (const p of providerIds) clearKeyCheck(p);
});

describe('saving a key', () => {
  it('stores an accepted first key, selects its provider and keeps the passing check', async () => {
    const { bridge, keys, status } = fakeProviders();
    const saved = await saveProviderKey('openai', '  sk-good \n');
    expect(saved.kind).toBe('saved');
    expect(keys.get('openai')).toBe('sk-good');
    expect(status().active).toBe('openai');
    expect(bridge.callsTo('ai_provider_select')).toEqual([{ provider: 'openai' }]);
    // The key was tried as typed (trimmed) before anything was stored.
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['ai_key_check', 'ai_key_set', 'ai_provider_select']);
    expect(checkOf(bridge)).toEqual([{ provider: 'openai', key: 'sk-good' }]);
    if (saved.kind === 'saved') expect(saved.result).toMatchObject({ ok: true, rejected: false, fix: null });
  });

  it('stores nothing when the provider rejects a first key', async () => {
    const { bridge, keys } = fakeProviders();
    const saved = await saveProviderKey('anthropic', 'sk-typo');
    expect(saved).toMatchObject({
      kind: 'rejected',
      fix: { title: "Anthropic didn't accept this key." },
    });
    expect(keys.size).toBe(0);
    expect(bridge.callsTo('ai_key_set')).toEqual([]);
  });

  it('leaves a working key in place when its replacement is rejected', async () => {
    const { bridge, keys } = fakeProviders();
    keys.set('anthropic', 'sk-good');
    const working: KeyCheckResult = {
      at: new Date(1),
      ok: true,
      models: ['claude-opus-5'],
      rejected: false,
      fix: null,
    };
    recordKeyCheck('anthropic', working);
    const saved = await saveProviderKey('anthropic', 'sk-tpyo');
    expect(saved.kind).toBe('rejected');
    expect(keys.get('anthropic')).toBe('sk-good');
    expect(bridge.callsTo('ai_key_set')).toEqual([]);
    expect(bridge.callsTo('ai_key_clear')).toEqual([]);
    // The stored key's own check still stands: the refused key was never stored.
    expect(renderHook(() => useKeyCheck('anthropic')).result.current).toBe(working);
  });

  it('replaces a working key with an accepted one', async () => {
    const { keys } = fakeProviders({ good: ['sk-old', 'sk-new'] });
    keys.set('gemini', 'sk-old');
    expect((await saveProviderKey('gemini', 'sk-new')).kind).toBe('saved');
    expect(keys.get('gemini')).toBe('sk-new');
  });

  it('keeps a key whose check could not reach the provider', async () => {
    const { keys } = fakeProviders({ unreachable: true });
    const saved = await saveProviderKey('xai', 'sk-good');
    expect(saved.kind).toBe('saved');
    expect(keys.get('xai')).toBe('sk-good');
    if (saved.kind === 'saved')
      expect(saved.result.fix).toMatchObject({ title: "Couldn't reach xAI.", next: 'retry' });
  });

  it.each([
    [
      'an empty key',
      '   ',
      {},
      {
        kind: 'empty',
        fix: { title: 'Paste your key first.', body: "It comes from Google's site, under API keys." },
      },
    ],
    [
      'a keychain that will not store',
      'sk-good',
      { keychainFails: true },
      { kind: 'unsaved', fix: couldNotSaveKey },
    ],
  ] as const)('%s stops with its fix', async (_, typed, opts, outcome) => {
    const { keys } = fakeProviders(opts);
    expect(await saveProviderKey('gemini', typed)).toEqual(outcome);
    expect(keys.size).toBe(0);
  });
});

it('outside the desktop app a typed key is not sent anywhere', async () => {
  expect(await saveProviderKey('anthropic', 'sk-good')).toEqual({
    kind: 'unsaved',
    fix: {
      title: 'This needs the Lumora desktop app.',
      body: 'Open Lumora on your computer to test your key.',
    },
  });
});

describe('checking a stored key', () => {
  it.each([
    ['rejected', { title: "OpenAI didn't accept this key." }, true],
    ['no_key', { title: 'No key is saved yet.', body: 'Paste your OpenAI key here to connect it.' }, false],
    ['billing', { title: 'Your OpenAI account is out of credit.', next: 'both' }, false],
    ['unreachable', { title: "Couldn't reach OpenAI.", next: 'retry' }, false],
    ['status:429', { title: 'OpenAI is busy or limiting this key.', next: 'retry' }, false],
    ['status:503', { title: 'OpenAI answered with an error (503).', next: 'retry' }, false],
    ['Keychain locked', { title: "That check didn't work.", next: 'retry' }, false],
  ])('%s', async (detail, fix, rejected) => {
    installFakeBridge({ ai_key_check: () => ({ ok: false, detail, models: [] }) });
    const result = await checkProviderKey('openai');
    expect(result.fix).toMatchObject(fix);
    expect(result.rejected).toBe(rejected);
    if (detail === 'rejected' || detail === 'no_key') expect(result.fix?.next).toBeUndefined();
  });

  it('turns a failed call into its text as detail', async () => {
    installFakeBridge({
      ai_key_check: () => {
        throw new Error("Couldn't access platform secure storage");
      },
    });
    expect((await checkProviderKey('anthropic')).fix?.title).toBe("That check didn't work.");
  });

  it('never asks the back end outside the desktop app', async () => {
    const result = await checkProviderKey('anthropic');
    expect(result).toMatchObject({
      ok: false,
      rejected: false,
      models: [],
      fix: {
        title: 'This needs the Lumora desktop app.',
        body: 'Open Lumora on your computer to test your key.',
      },
    });
  });
});

describe('aiTone', () => {
  it.each([
    [null, false, false, 'off'],
    [null, true, false, 'off'],
    ['anthropic', false, false, 'connected'],
    ['anthropic', true, false, 'attention'],
    [null, false, true, 'connected'],
  ] as const)('active %s, rejected %s, app data %s: %s', (active, rejected, live, tone) => {
    expect(aiTone(active, rejected, live)).toBe(tone);
  });
});
