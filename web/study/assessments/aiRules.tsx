// An assessment's AI-use rule: its own code, or the AI policy's entry while that area is there,
// and the chip that shows it.
import { useMemo } from 'react';
import { useSlot, useSlots } from '../../shell/registry';
import type { AiUseSlots } from '../../shell/contracts/aiUse';
import { AiRuleChip } from '../../ui/badge';
import { normaliseAiRule, type AiRule } from '../../ui/status';

export type RuleOf = (a: { id: string; ai: string }) => AiRule;

/** An assessment's AI-use rule from its own code, as it stands without the AI policy. */
export const ownRuleOf: RuleOf = (a) => aiRule(a.ai);

/** An assessment's AI-use rule: the student's or the outline's from the AI policy, else its own code. */
export const ruleWith = (aiRuleOf: AiUseSlots['aiRuleOf']): RuleOf =>
  aiRuleOf ? (a) => aiRuleOf(a) ?? aiRule(a.ai) : ownRuleOf;

/** The AI-use rule from the stored short code. */
export const aiRule = (code: string): AiRule => normaliseAiRule(code);

export const aiRuleExplanations: Record<AiRule, string> = {
  'not-allowed': 'This assessment does not allow AI. Lumora turns its AI help off for it.',
  limited: 'Some AI use is allowed, on the terms in the unit outline. Read them before you use it.',
  'allowed-acknowledge':
    'AI use is allowed if you acknowledge it. Lumora logs each request you make for this task, so the statement writes itself.',
  allowed: 'AI use is allowed for this assessment.',
  unknown:
    'Lumora has not been told this rule yet. Check the unit outline and set it here, so AI help follows it.',
};

const noPolicy = () => undefined;

/** The live AI policy, so rules read through it stay current; the value changes with it. */
export function useAiRulesLive(): unknown {
  return (useSlot('useAiPolicy') ?? noPolicy)();
}

/** Each assessment's AI-use rule as the AI policy has it; renders again when the policy changes. */
export function useRuleOf(): RuleOf {
  const { aiRuleOf } = useSlots();
  useAiRulesLive();
  return useMemo(() => ruleWith(aiRuleOf), [aiRuleOf]);
}

/** The AI-use chip of an assessment, following the live AI policy. */
export function AssessmentAiChip({ assessment }: { assessment: { id: string; ai: string } }) {
  const ruleOf = useRuleOf();
  return <AiRuleChip rule={ruleOf(assessment)} />;
}
