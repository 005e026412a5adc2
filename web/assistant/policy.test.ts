import { act, renderHook } from '@testing-library/react';
import { beforeEach, expect, it } from 'vitest';
import { aiPolicyKey, isAiOnForUnit, reloadAiPolicy, setAiForUnit, setNoAiMode, useAiPolicy } from './policy';

beforeEach(() => reloadAiPolicy());

it('keeps the unit codes trimmed, in capitals and sorted, and No-AI mode apart from them', () => {
  setAiForUnit(' hist1001 ', false);
  setAiForUnit('BIOL2002', false);
  setNoAiMode(true);
  expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toEqual({
    noAi: true,
    unitsOff: ['BIOL2002', 'HIST1001'],
  });
  expect(isAiOnForUnit('Hist1001')).toBe(false);
  setNoAiMode(false);
  setAiForUnit('HIST1001', true);
  expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toEqual({ noAi: false, unitsOff: ['BIOL2002'] });
});

it('reads damaged storage as no limits', () => {
  localStorage.setItem(aiPolicyKey, '{not json');
  reloadAiPolicy();
  expect(renderHook(() => useAiPolicy()).result.current).toEqual({ noAi: false, unitsOff: [] });
});

it('follows a change made in another window', () => {
  const { result } = renderHook(() => useAiPolicy());
  localStorage.setItem(aiPolicyKey, JSON.stringify({ noAi: true, unitsOff: ['x'] }));
  act(() => void window.dispatchEvent(new StorageEvent('storage', { key: aiPolicyKey })));
  expect(result.current).toEqual({ noAi: true, unitsOff: ['X'] });
});
