import { expect, test, vi } from 'vitest';
import script from '../public/theme-init.js?raw';

const run = () => new Function(script)();

test.each([
  ['dark', 'dark'],
  ['light', 'light'],
  ['system', null],
  ['Dark', null],
  ['', null],
])('a stored %o paints data-theme %o', (stored, theme) => {
  localStorage.setItem('lumora-theme', stored);
  run();
  expect(document.documentElement.getAttribute('data-theme')).toBe(theme);
});

test('no stored theme or unreadable storage leaves the attribute absent', () => {
  run();
  expect(document.documentElement).not.toHaveAttribute('data-theme');
  const spy = vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
    throw new DOMException('blocked', 'SecurityError');
  });
  expect(run).not.toThrow();
  expect(document.documentElement).not.toHaveAttribute('data-theme');
  spy.mockRestore();
});
