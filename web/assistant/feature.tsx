import { useEffect } from 'react';
import { lazyPage, type FeatureDescriptor } from '../shell/features';
import { paths } from '../shell/paths';
import { useSlot } from '../shell/registry';
import type { AiRule } from '../ui/status';
import { deleteConversation, readSavedChat } from './chats/conversation';
import { setIncognito } from './chats/incognito';
import { isMemoryError } from './memory/errors';
import { deleteMemory } from './memory/notes';
import { offRecordUses, readAiUseLog } from './aiUse/log';
import { aiStatementText, writeAiStatement } from './aiUse/statement';
import { findWorkspace } from './aiUse/workspaces';
import { rubricFromCanvasAssessment } from './marking/platform';
import { setDocumentTextReader } from './workspace/documentText';
import { registerAgentTools } from './tools';
import { AssistantProvider, useAssistant } from './controller';
import { aiRuleOf, isNoAiMode, setAiRule, useAiPolicy, useAiRuleOf } from './policy';
import { getProvidersStatus, isProviderId, modelFor, subscribeProvidersStatus } from './providers';
import { AssistantSheet } from './conversation';
import { AskedQuestions, FrameVessaButton, askAssistant } from './conversation/frame';
import { VessaNavIcon } from './avatar/VessaAvatar';

/**
 * The AI policy (No-AI mode and each assessment's rule), the providers' status and models, and the
 * saved chats and memory notes the Memory settings read and remove.
 */
// The document extractor, when an area lends one, reads the files the assistant is sent.
function DocumentTextLink() {
  const reader = useSlot('documentText');
  useEffect(() => {
    setDocumentTextReader(reader ?? null);
    return () => setDocumentTextReader(null);
  }, [reader]);
  return null;
}

// Vessa's tools join the agent's registry while the app runs.
function AgentToolsLink() {
  useEffect(() => registerAgentTools(), []);
  return null;
}

const statementOf = (
  assessment: { id?: string; name: string; unit: string },
  entries: Parameters<typeof aiStatementText>[1],
  appendix: boolean,
) =>
  aiStatementText(assessment, entries, {
    appendix,
    offRecord: assessment.id ? offRecordUses(assessment.id) : 0,
  });

const VessaRoute = lazyPage(() => import('./vessa/VessaRoute').then((m) => m.VessaRoute));

export const assistantFeature: FeatureDescriptor = {
  id: 'vessa',
  label: 'Vessa',
  group: 'study',
  order: 3,
  // Reached through the assistant button, the panel, links and the search palette.
  hidden: true,
  path: paths.vessa(),
  routes: [{ path: '/vessa', element: <VessaRoute /> }],
  // The chat controller sits inside the study data, which every answer reads.
  Provider: AssistantProvider,
  background: [DocumentTextLink, AgentToolsLink],
  frameBackground: [AskedQuestions],
  slots: {
    AssistantSheet,
    VessaButton: FrameVessaButton,
    VessaNavIcon,
    askAssistant,
    readAiUseLog,
    readLoggedAiUse: readAiUseLog,
    aiStatementText: (assessment, entries, appendix) => statementOf(assessment, entries, appendix),
    loggedAiStatement: (assessment, entries, { appendix }) => statementOf(assessment, entries, appendix),
    writeAiStatement,
    findWorkspace,
    canvasRubric: rubricFromCanvasAssessment,
    useAiPolicy,
    isNoAiMode,
    aiRuleOf,
    useAiRuleOf,
    setAiRule: (id: string, rule: AiRule) => setAiRule(id, rule),
    getProvidersStatus,
    subscribeProvidersStatus,
    setIncognito,
    useAssistant,
    readChat: readSavedChat,
    deleteChat: deleteConversation,
    deleteMemory,
    isMemoryError,
    providerDefaultModels: (p: string) =>
      isProviderId(p) ? { quick: modelFor(p, 'quick'), deep: modelFor(p, 'deep') } : null,
  },
};
