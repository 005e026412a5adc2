import { afterEach, beforeEach, expect, test, vi } from 'vitest';

import { getStore, load } from './store';

let answers: Record<string, unknown>;

beforeEach(() => {
  answers = {};
  (window as unknown as { __LUMORA_IPC__: unknown }).__LUMORA_IPC__ = {
    invoke: vi.fn(async (cmd: string) => answers[cmd] ?? null),
  };
});

afterEach(() => {
  delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
});

test('an absent key reads as undefined, a stored null as null', async () => {
  answers['plugin:store|load'] = 4;
  const store = await load('settings.json');
  answers['plugin:store|get'] = [null, false];
  expect(await store.get('vaultPath')).toBeUndefined();
  answers['plugin:store|get'] = [null, true];
  expect(await store.get('vaultPath')).toBeNull();
});

test('getStore answers null for a file no window loaded', async () => {
  expect(await getStore('theme.json')).toBeNull();
  answers['plugin:store|get_store'] = 9;
  expect((await getStore('theme.json'))?.rid).toBe(9);
});
