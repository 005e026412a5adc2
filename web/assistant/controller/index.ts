// The chat controller, as the transcript, the assistant panel and the companion read it.
export {
  AssistantProvider,
  useAssistant,
  useAssistantOptional,
  useAssistantPending,
} from './AssistantProvider';
export { createChatController, scopeKey, type ChatController, type ControllerDeps } from './controller';
export type {
  AiMessage,
  AskOptions,
  AssistantActions,
  AssistantApi,
  AssistantState,
  ChatContext,
  ChatMessage,
  ChatScope,
  ErrorMessage,
  MarkConsent,
  MarkTarget,
  Pending,
  Proposal,
  ProposalMessage,
  ProposalState,
  ReceiveInput,
  UserMessage,
} from './types';
