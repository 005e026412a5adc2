import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import {
  aiPolicyKey,
  aiRuleOf,
  isAiOnForUnit,
  normaliseAiRule,
  reloadAiPolicy,
  setAiForUnit,
  setAiRule,
  setNoAiMode,
  useAiPolicy,
  useAiRuleOf,
} from './policy';

beforeEach(() => reloadAiPolicy());

it('keeps the unit codes trimmed, in capitals and sorted, and No-AI mode apart from them', () => {
  setAiForUnit(' hist1001 ', false);
  setAiForUnit('BIOL2002', false);
  setNoAiMode(true);
  expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toEqual({
    v: 1,
    noAi: true,
    unitsOff: ['BIOL2002', 'HIST1001'],
    rules: {},
  });
  expect(isAiOnForUnit('Hist1001')).toBe(false);
  setNoAiMode(false);
  setAiForUnit('HIST1001', true);
  expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toEqual({
    v: 1,
    noAi: false,
    unitsOff: ['BIOL2002'],
    rules: {},
  });
});

it('reads damaged storage as no limits', () => {
  localStorage.setItem(aiPolicyKey, '{not json');
  reloadAiPolicy();
  expect(renderHook(() => useAiPolicy()).result.current).toEqual({ noAi: false, unitsOff: [], rules: {} });
});

it('follows a change made in another window', () => {
  const { result } = renderHook(() => useAiPolicy());
  localStorage.setItem(aiPolicyKey, JSON.stringify({ noAi: true, unitsOff: ['x'] }));
  act(() => void window.dispatchEvent(new StorageEvent('storage', { key: aiPolicyKey })));
  expect(result.current).toEqual({ noAi: true, unitsOff: ['X'], rules: {} });
});

describe('rules per assessment', () => {
  it.each([
    ['no', 'not-allowed'],
    ['limited', 'limited'],
    ['ok', 'allowed-acknowledge'],
    ['na', 'unknown'],
    ['allowed', 'allowed'],
    ['maybe', 'unknown'],
    [undefined, 'unknown'],
  ])('the stored value %s is the rule %s', (value, rule) => {
    expect(normaliseAiRule(value)).toBe(rule);
  });

  it("an outline rule shows until the student's own, which a later outline rule does not replace", () => {
    const a = { id: 'a1', ai: 'na' };
    expect(aiRuleOf(a)).toBe('unknown');
    expect(setAiRule('a1', normaliseAiRule('ok'), 'outline')).toBe(true);
    expect(aiRuleOf(a)).toBe('allowed-acknowledge');
    expect(setAiRule('a1', 'not-allowed')).toBe(true);
    expect(setAiRule('a1', 'allowed', 'outline')).toBe(false);
    expect(aiRuleOf(a)).toBe('not-allowed');
    expect(setAiRule('a1', 'limited')).toBe(true);
    expect(aiRuleOf(a)).toBe('limited');
    expect(setAiRule('', 'limited')).toBe(false);
    reloadAiPolicy();
    expect(aiRuleOf(a)).toBe('limited');
  });

  it('the rule unknown removes the entry, and the assessment falls back to its own code', () => {
    setAiRule('a2', 'allowed');
    expect(setAiRule('a2', 'unknown')).toBe(true);
    expect(aiRuleOf({ id: 'a2', ai: 'no' })).toBe('not-allowed');
    expect(JSON.parse(localStorage.getItem(aiPolicyKey)!).rules).toEqual({});
  });

  it('drops stored entries with an unknown rule and reads an older short code', () => {
    localStorage.setItem(
      aiPolicyKey,
      JSON.stringify({
        v: 1,
        rules: { x: { rule: 'na' }, y: { rule: 'ok', source: 'outline', at: 'soon' }, z: 3 },
      }),
    );
    reloadAiPolicy();
    expect(renderHook(() => useAiPolicy()).result.current.rules).toEqual({
      y: { rule: 'allowed-acknowledge', source: 'outline', at: '' },
    });
  });

  it('a hook over one rule follows changes', () => {
    const { result } = renderHook(() => useAiRuleOf({ id: 'a3', ai: 'na' }));
    act(() => void setAiRule('a3', 'allowed'));
    expect(result.current).toBe('allowed');
  });
});
