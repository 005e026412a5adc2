// The agent: the request and system prompt of a turn, and the loop that runs it.
export { AssistantError, ClaudeApiError, assistantErrorText, toAssistantError } from './errors';
export { fenceExplanation, untrustedFence, type UntrustedFence } from './fence';
export { chooseMode, focusOfQuestion, modelModes, modelOfMode, type AgentMode, type Focus } from './mode';
export { progressAfter, gettingReady, toolProgressOf, type Progress } from './progress';
export { systemPrompt, turnContext, type AiRuleLine, type Decision } from './prompt';
export { chooseRoute, type TurnDeps } from './prepare';
export {
  buildRequest,
  type AgentInput,
  type AgentMessage,
  type ArtifactRef,
  type ChatScope,
  type RequestAttachment,
  type TraceEntry,
} from './request';
export { accumulateEvents, streamMessages } from './stream';
export {
  agentLoop,
  runAssistant,
  runAssistantTurn,
  type AgentEvent,
  type AgentTurnResult,
  type Citation,
  type CitationMark,
} from './loop';
export {
  agentTools,
  ToolCallError,
  ToolRegistry,
  type AgentTool,
  type ToolGroup,
  type ToolOutcome,
} from './tools';
