// The short badge of an assessment's AI rule in the workspace's header.
import { aiRuleOf } from '../assistant/policy';
import type { AiRule } from '../ui/status';

const badges: Record<AiRule, string> = {
  'not-allowed': 'No AI',
  limited: 'Limited AI',
  'allowed-acknowledge': 'Allowed, acknowledge',
  allowed: 'Allowed',
  unknown: 'Check outline',
};

export const aiRuleBadges = (assessment: { id: string; ai?: string }) => badges[aiRuleOf(assessment)];
