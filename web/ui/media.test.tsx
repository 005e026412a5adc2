import { act, renderHook } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { installMatchMedia } from '../testing/media';
import { useMediaQuery, useMotionAllowed, useReducedTransparency } from './media';
import { wideQuery } from './motion';

test('useMediaQuery follows the query', () => {
  const media = installMatchMedia();
  const { result } = renderHook(() => useMediaQuery(wideQuery));
  expect(result.current).toBe(false);
  act(() => media.set(wideQuery, true));
  expect(result.current).toBe(true);
});

test('useMediaQuery answers false where queries cannot be evaluated', () => {
  const saved = window.matchMedia;
  // @ts-expect-error a web view without media queries
  delete window.matchMedia;
  const { result } = renderHook(() => useMediaQuery(wideQuery));
  expect(result.current).toBe(false);
  window.matchMedia = saved;
});

test('useMotionAllowed turns off with reduced motion', () => {
  const media = installMatchMedia();
  const { result } = renderHook(() => useMotionAllowed());
  expect(result.current).toBe(true);
  act(() => media.set('(prefers-reduced-motion: reduce)', true));
  expect(result.current).toBe(false);
});

test('useReducedTransparency: system, contrast, the document attribute and missing blur support', async () => {
  const media = installMatchMedia();
  const supports = vi.fn(() => true);
  vi.stubGlobal('CSS', { supports });
  const { result, unmount } = renderHook(() => useReducedTransparency());
  expect(result.current).toBe(false);
  act(() => media.set('(prefers-contrast: more)', true));
  expect(result.current).toBe(true);
  act(() => media.set('(prefers-contrast: more)', false));
  act(() => media.set('(prefers-reduced-transparency: reduce)', true));
  expect(result.current).toBe(true);
  act(() => media.set('(prefers-reduced-transparency: reduce)', false));
  await act(async () => document.documentElement.setAttribute('data-transparency', 'reduce'));
  expect(result.current).toBe(true);
  await act(async () => document.documentElement.removeAttribute('data-transparency'));
  expect(result.current).toBe(false);
  unmount();

  supports.mockReturnValue(false);
  expect(renderHook(() => useReducedTransparency()).result.current).toBe(true);
  vi.unstubAllGlobals();
});
