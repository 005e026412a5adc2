import { describe, expect, it } from 'vitest';

import { detectDesktop, platformWords, words, wordsFor } from './words';

const macWords = /\bMac\b|macOS|⌘|Finder|Keychain|iCloud|Quick Look|System Settings/;

describe('the platform words', () => {
  it('no Linux form names a macOS facility', () => {
    for (const [name, forms] of Object.entries(platformWords))
      expect(forms.linux, name).not.toMatch(macWords);
  });

  it.each([
    ['MacIntel', 'macos'],
    ['Linux x86_64', 'linux'],
    ['', 'linux'],
    [undefined, 'linux'],
  ] as const)('a web view on %s is %s', (platform, desktop) => {
    expect(detectDesktop(platform)).toBe(desktop);
  });

  it('this build reads the Linux forms, and the macOS forms are kept', () => {
    expect(words.thisComputer).toBe('this computer');
    expect(wordsFor('macos').showInFileManager).toBe('Show in Finder');
  });
});
