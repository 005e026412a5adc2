/// <reference types="node" />
// Shared set-up of the tests that run over a real temporary notes folder.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { fakeNotes, type FakeNotes } from './fakePlatform';
import type { NotesFs } from '../platform';
import { connectNotes } from '../index';

export interface TestVault extends FakeNotes {
  vault: string;
  /** Writes a file into the notes folder behind the app's back. */
  put(rel: string, text: string | Uint8Array): string;
}

export function openTestVault(overrides: Partial<NotesFs> = {}): TestVault {
  const fake = fakeNotes(overrides);
  const vault = join(fake.base, 'vault');
  mkdirSync(vault);
  fake.settings.set('vaultPath', vault);
  connectNotes(fake.platform);
  const baseCleanup = fake.cleanup;
  return Object.assign(fake, {
    vault,
    put(rel: string, text: string | Uint8Array) {
      const abs = join(vault, rel);
      mkdirSync(dirname(abs), { recursive: true });
      writeFileSync(abs, text);
      return abs;
    },
    cleanup() {
      connectNotes(null);
      baseCleanup();
    },
  });
}

export function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
