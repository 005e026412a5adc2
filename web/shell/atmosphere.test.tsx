import { renderHook } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { featuresWrapper, lending } from '../testing/features';
import { useAtmosphere } from './atmosphere';

afterEach(() => {
  localStorage.clear();
});

test('the stored atmosphere stands while no area lends one, and the appearance slot wins when one does', () => {
  localStorage.setItem('lumora-atmosphere', 'navy');
  expect(renderHook(() => useAtmosphere()).result.current.atmosphere).toBe('navy');

  const setAtmosphere = () => {};
  const { result } = renderHook(() => useAtmosphere(), {
    wrapper: featuresWrapper([lending({ useAtmosphere: () => ({ atmosphere: 'forest', setAtmosphere }) })]),
  });
  expect(result.current.atmosphere).toBe('forest');
  expect(result.current.setAtmosphere).toBe(setAtmosphere);
});
