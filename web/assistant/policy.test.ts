import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import {
  aiAllowedFor,
  aiBlockReason,
  aiBlockText,
  aiPolicyKey,
  aiRuleOf,
  mayUseAiFor,
  isAiOnForUnit,
  normaliseAiRule,
  reloadAiPolicy,
  setAiForUnit,
  setAiRule,
  setNoAiMode,
  useAiPolicy,
  useAiBlockReason,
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

describe('whether AI may be used', () => {
  // Each case sets the three levels, then asks for unit QXWV1001 and assessment a1.
  it.each([
    { noAi: false, off: [], rule: null, given: null, reason: null },
    { noAi: true, off: [], rule: null, given: null, reason: 'no-ai-mode' },
    { noAi: true, off: ['qxwv1001'], rule: 'not-allowed', given: null, reason: 'no-ai-mode' },
    { noAi: false, off: ['qxwv1001'], rule: 'not-allowed', given: null, reason: 'unit-off' },
    { noAi: false, off: ['OTHR1000'], rule: null, given: null, reason: null },
    { noAi: false, off: [], rule: 'not-allowed', given: null, reason: 'not-allowed' },
    { noAi: false, off: [], rule: 'limited', given: null, reason: null },
    { noAi: false, off: [], rule: 'allowed', given: 'not-allowed', reason: 'not-allowed' },
    { noAi: false, off: [], rule: 'not-allowed', given: 'allowed', reason: null },
  ] as const)('No-AI $noAi, units off $off, rule $rule, rule given $given: $reason', async (c) => {
    setNoAiMode(c.noAi);
    for (const u of c.off) setAiForUnit(u, false);
    if (c.rule) setAiRule('a1', c.rule);
    expect(aiBlockReason(' qxwv1001', 'a1', c.given)).toBe(c.reason);
    expect(aiAllowedFor('QXWV1001', 'a1', c.given)).toBe(c.reason === null);
    if (c.given === null) expect(await mayUseAiFor('QXWV1001', 'a1')).toBe(c.reason === null);
  });

  it('says why in one sentence', () => {
    setAiForUnit('qxwv1001', false);
    expect(JSON.parse(localStorage.getItem(aiPolicyKey)!).unitsOff).toEqual(['QXWV1001']);
    expect(aiBlockText('qxwv1001', null)).toBe('AI is turned off for this unit.');
    setNoAiMode(true);
    expect(aiBlockText('qxwv1001', null)).toBe('No-AI mode is on. Turn it off in Settings to use AI.');
    setNoAiMode(false);
    setAiForUnit('QXWV1001', true);
    setAiRule('a9', 'not-allowed');
    expect(aiBlockText('', 'a9')).toBe('This assessment does not allow AI.');
    expect(aiBlockText('', 'a8')).toBeNull();
  });

  it('a hook over the reason follows the policy', () => {
    const { result } = renderHook(() => useAiBlockReason('BIOL2002', 'b1'));
    expect(result.current).toBeNull();
    act(() => setAiForUnit('biol2002', false));
    expect(result.current).toBe('unit-off');
  });
});
