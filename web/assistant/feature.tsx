import type { AreaDescriptor } from '../shell/features';
import type { AiRule } from '../ui/status';
import { deleteConversation, readSavedChat } from './chats/conversation';
import { setIncognito } from './chats/incognito';
import { isMemoryError } from './memory/errors';
import { deleteMemory } from './memory/notes';
import { aiRuleOf, isNoAiMode, setAiRule, useAiPolicy, useAiRuleOf } from './policy';
import { getProvidersStatus, isProviderId, modelFor, subscribeProvidersStatus } from './providers';

/**
 * The AI policy (No-AI mode and each assessment's rule), the providers' status and models, and the
 * saved chats and memory notes the Memory settings read and remove.
 */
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
    setIncognito,
    readChat: readSavedChat,
    deleteChat: deleteConversation,
    deleteMemory,
    isMemoryError,
    providerDefaultModels: (p: string) =>
      isProviderId(p) ? { quick: modelFor(p, 'quick'), deep: modelFor(p, 'deep') } : null,
  },
};
