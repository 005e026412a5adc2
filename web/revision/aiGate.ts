// What revision asks of the AI-use policy: whether a unit may be helped by AI, in the policy's
// words, and the rules of the student's assessments the assistant must keep to.
import { isDesktopApp } from '../bridge/ipc';
import type { AiRuleLine } from '../assistant/agent/prompt';
import { useProvidersStatus } from '../assistant/aiKeys';
import { aiRuleOf } from '../assistant/policy';

// The check made again right before a request leaves is the policy's own; a practice paper or a
// study set belongs to a unit, not to one assessment.
export { aiBlockReason, aiBlockedTexts, mayUseAiFor, useAiBlockReason } from '../assistant/policy';
export type { AiBlockReason as AiBlock } from '../assistant/policy';

/** The rules of assessments where AI is not allowed or limited. */
export function aiRuleLinesOf(
  assessments: readonly { id: string; unit: string; name: string; ai?: string }[],
): AiRuleLine[] {
  return assessments.flatMap((a) => {
    const rule = aiRuleOf(a);
    return rule === 'not-allowed' || rule === 'limited' ? [{ unit: a.unit, name: a.name, ai: rule }] : [];
  });
}

/** Whether cards can be written here: the desktop app, and a provider with a key. */
export function useAiReady(): { desktop: boolean; key: boolean; ready: boolean } {
  const { status, ready } = useProvidersStatus();
  return { desktop: isDesktopApp(), key: !!status?.active, ready };
}
