import { renderHook } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { useAtmosphere } from './atmosphere';
import { appearance } from './contracts/appearance';

afterEach(() => {
  delete appearance.useAtmosphere;
  localStorage.clear();
});

test('the stored atmosphere stands until the appearance settings fill the seam, even after load', () => {
  localStorage.setItem('lumora-atmosphere', 'navy');
  expect(renderHook(() => useAtmosphere()).result.current.atmosphere).toBe('navy');

  const setAtmosphere = () => {};
  appearance.useAtmosphere = () => ({ atmosphere: 'forest', setAtmosphere });
  const { result } = renderHook(() => useAtmosphere());
  expect(result.current.atmosphere).toBe('forest');
  expect(result.current.setAtmosphere).toBe(setAtmosphere);
});
