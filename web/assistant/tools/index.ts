// Vessa's tools, registered with the agent's registry in the order a request lists them.
import { isDesktopApp } from '../../bridge';
import { CanvasError } from '../../platform/canvasClient';
import type { ChatScope } from '../agent/request';
import { agentTools, type AgentTool, type ToolRegistry } from '../agent/tools';
import { untrustedFence } from '../agent/fence';
import { artifactTools } from './artifacts';
import { canvasTools } from './canvas';
import { notesTools } from './notes';
import { projectTools } from './project';
import { proposalTools } from './proposals';

export const desktopOnlyText = 'Vessa needs the Lumora desktop app';

// Every tool refuses outside the desktop app, whoever calls it.
const desktopOnly = (tool: AgentTool): AgentTool => ({
  ...tool,
  run(input, context) {
    if (!isDesktopApp()) throw new Error(desktopOnlyText);
    return tool.run(input, context);
  },
});

export function allTools(): AgentTool[] {
  return [...canvasTools(), ...notesTools(), ...proposalTools(), ...artifactTools(), ...projectTools()].map(
    desktopOnly,
  );
}

/** Registers every tool; answers the removal of them all. */
export function registerAgentTools(registry: ToolRegistry = agentTools, tools = allTools()): () => void {
  const removals = tools.map((t) => registry.register(t));
  return () => removals.forEach((remove) => remove());
}

/** One tool run outside a turn: its result text and summary. */
export async function runTool(
  name: string,
  input: Record<string, unknown>,
  scope: ChatScope = { kind: 'none' },
  registry: ToolRegistry = agentTools,
): Promise<{ result: string; summary: string }> {
  if (!isDesktopApp()) throw new Error(desktopOnlyText);
  const tool = registry.get(name);
  const projectTool = tool?.group === 'project';
  if (!tool || (projectTool && scope.kind !== 'project')) throw new CanvasError(`Unknown tool ${name}`);
  const out = await tool.run(input, {
    toolUseId: 'toolu_direct',
    artifacts: undefined,
    voice: false,
    fence: untrustedFence(),
    scope,
  });
  return { result: out.content, summary: out.summary };
}

export {
  checkProposal,
  proposalOf,
  proposalQuestion,
  proposalSummary,
  visualAcceptLabel,
  visualAsk,
  visualDoneText,
  ProposalError,
  type Proposal,
  type ProposalState,
} from './proposals';
