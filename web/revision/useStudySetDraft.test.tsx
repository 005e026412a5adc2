import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { ProvidersStatus } from '../assistant/providers';
import { reloadAiPolicy } from '../assistant/policy';
import { anthropicRound, scriptedStream } from '../assistant/agent/testing/scriptedRounds';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { resetCardStoreForTests } from './cardStore';
import { useStudySetDraft } from './useStudySetDraft';

const status: ProvidersStatus = {
  active: 'anthropic',
  selected: 'anthropic',
  providers: [{ id: 'anthropic', hasKey: true, model: null }],
};
const round = (text: string) => ({ events: anthropicRound([{ text }], 'end_turn') });

let t: TestVault;
beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  resetCardStoreForTests();
  t = openTestVault();
});
afterEach(() => t.cleanup());

it('drafts, unticks, saves only what is kept, and a reply without cards drops the draft', async () => {
  const s = scriptedStream([
    round('## Cards\n### A?\nOne.\n### B?\nTwo.'),
    round('## Summary\nNothing else.'),
    round('## Cards\n### C?\nThree.\n### D?\nFour.'),
  ]);
  s.bridge.handle('ai_providers_status', () => status);
  const onSaved = vi.fn();
  const { result } = renderHook(() => useStudySetDraft(onSaved));
  const request = { unit: 'BIOL1010', title: 'Cells', material: [{ name: 'n', text: 'Cells.' }] };

  await act(() => result.current.generate(request));
  expect(result.current.draft?.cards.map((c) => c.front)).toEqual(['A?', 'B?']);
  expect(result.current.keep).toEqual([true, true]);

  await act(() => result.current.generate(request));
  expect([result.current.draft, result.current.error]).toEqual([
    null,
    'That reply had no cards in it. Try again, or pick more material.',
  ]);

  await act(() => result.current.generate(request));
  act(() => result.current.toggle(0));
  act(() => result.current.toggle(1));
  await act(async () => expect(await result.current.save()).toBeNull());
  expect(result.current.error).toBe('Keep at least one card, or discard the draft.');
  act(() => result.current.toggle(1));
  await act(() => result.current.save());
  expect(onSaved).toHaveBeenCalledTimes(1);
  expect(onSaved.mock.calls[0][0]).toMatchObject({
    path: 'BIOL1010/Revise/cells.md',
    cards: [{ front: 'D?' }],
  });
  expect([result.current.draft, result.current.error, result.current.saving]).toEqual([null, null, false]);
});
