// What revision asks of the AI-use policy: whether a unit may be helped by AI, in the policy's
// words, and the rules of the student's assessments the assistant must keep to.
import type { AiRuleLine } from '../assistant/agent/prompt';
import { aiRuleOf, isAiOnForUnit, isNoAiMode, useAiPolicy } from '../assistant/policy';

export type AiBlock = 'no-ai-mode' | 'unit-off';

export const aiBlockedTexts: Record<AiBlock, string> = {
  'no-ai-mode': 'No-AI mode is on. Turn it off in Settings to use AI.',
  'unit-off': 'AI is turned off for this unit.',
};

export function aiBlockReason(unit: string): AiBlock | null {
  if (isNoAiMode()) return 'no-ai-mode';
  if (unit.trim() && !isAiOnForUnit(unit)) return 'unit-off';
  return null;
}

/** The same over the live policy, so a change in Settings shows at once. */
export function useAiBlockReason(unit: string): AiBlock | null {
  useAiPolicy();
  return aiBlockReason(unit);
}

/** The check made again right before a request leaves. */
export const mayUseAiFor = (unit: string): boolean => aiBlockReason(unit) === null;

/** The rules of assessments where AI is not allowed or limited. */
export function aiRuleLinesOf(
  assessments: readonly { id: string; unit: string; name: string; ai?: string }[],
): AiRuleLine[] {
  return assessments.flatMap((a) => {
    const rule = aiRuleOf(a);
    return rule === 'not-allowed' || rule === 'limited' ? [{ unit: a.unit, name: a.name, ai: rule }] : [];
  });
}
