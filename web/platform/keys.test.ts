import { describe, expect, it } from 'vitest';

import { holdsModKey, keyHint } from './keys';

describe('keyHint', () => {
  it.each([
    ['Mod+K', 'Ctrl+K', '⌘K'],
    ['Mod+Shift+O', 'Ctrl+Shift+O', '⌘⇧O'],
    ['Shift+Mod+o', 'Ctrl+Shift+O', '⌘⇧O'],
    ['Mod+Enter', 'Ctrl+Enter', '⌘↵'],
    ['Alt+Mod+V', 'Ctrl+Alt+V', '⌘⌥V'],
    ['Ctrl+Mod+F', 'Ctrl+F', '⌘⌃F'],
    ['Esc', 'Esc', 'Esc'],
    ['Mod + J', 'Ctrl+J', '⌘J'],
  ])('%s reads %s on Linux and %s on macOS', (description, linux, macos) => {
    expect(keyHint(description, 'linux')).toBe(linux);
    expect(keyHint(description, 'macos')).toBe(macos);
  });

  it('refuses a description with no key or an unknown modifier', () => {
    expect(() => keyHint('Mod+', 'linux')).toThrow('names no key');
    expect(() => keyHint('Cmd+K', 'linux')).toThrow('"Cmd" is not a modifier');
  });

  it('uses this build’s desktop by default', () => {
    expect(keyHint('Mod+K')).toBe('Ctrl+K');
  });
});

describe('holdsModKey', () => {
  it.each([
    [{ metaKey: false, ctrlKey: true }, true, false],
    [{ metaKey: true, ctrlKey: false }, false, true],
    [{ metaKey: false, ctrlKey: false }, false, false],
  ])('%o: Linux %s, macOS %s', (e, linux, macos) => {
    expect(holdsModKey(e, 'linux')).toBe(linux);
    expect(holdsModKey(e, 'macos')).toBe(macos);
  });
});
