import type { AreaDescriptor } from '../shell/features';
import type { AiRule } from '../ui/status';
import { aiRuleOf, isNoAiMode, setAiRule, useAiPolicy, useAiRuleOf } from './policy';
import { getProvidersStatus, isProviderId, modelFor, subscribeProvidersStatus } from './providers';

/** The AI policy (No-AI mode and each assessment's rule) and the providers' status and models. */
export const assistantFeature: AreaDescriptor = {
  id: 'assistant',
  slots: {
    useAiPolicy,
    isNoAiMode,
    aiRuleOf,
    useAiRuleOf,
    setAiRule: (id: string, rule: AiRule) => setAiRule(id, rule),
    getProvidersStatus,
    subscribeProvidersStatus,
    providerDefaultModels: (p: string) =>
      isProviderId(p) ? { quick: modelFor(p, 'quick'), deep: modelFor(p, 'deep') } : null,
  },
};
