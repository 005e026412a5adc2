import { beforeEach, expect, test } from 'vitest';
import { hurdleTargets, hurdlesKey, resetHurdlesForTests, setHurdleTarget } from './hurdles';

beforeEach(() => {
  localStorage.clear();
  resetHurdlesForTests();
});

test('keeps whole numbers 0 to 100, rounds what it stores and removes on null', () => {
  localStorage.setItem(hurdlesKey, JSON.stringify({ a: 50, b: 50.5, c: 140, d: '40' }));
  expect(hurdleTargets()).toEqual({ a: 50 });
  setHurdleTarget('e', 39.6);
  setHurdleTarget('a', null);
  expect(hurdleTargets()).toEqual({ e: 40 });
  expect(JSON.parse(localStorage.getItem(hurdlesKey)!)).toEqual({ e: 40 });
});

test('another window changing the store is read again', () => {
  expect(hurdleTargets()).toEqual({});
  localStorage.setItem(hurdlesKey, JSON.stringify({ x: 60 }));
  window.dispatchEvent(new StorageEvent('storage', { key: hurdlesKey }));
  expect(hurdleTargets()).toEqual({ x: 60 });
});
