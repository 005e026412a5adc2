// The conversation with Vessa as the side panel and the Vessa page show it.
export { ConversationView, type ConversationViewProps } from './ConversationView';
export { AssistantSheet } from './AssistantSheet';
export { AssistantComposer } from './AssistantComposer';
export { AssistantHeader, StarterPrompts } from './Home';
export { TalkButton, panelAnswerSource } from './talk';
export {
  assessmentOfPath,
  projectScope,
  scopeAiTarget,
  scopeLabel,
  scopeOfPath,
  scopeStarters,
  starterAsText,
  type Starter,
} from './scope';
