// The tools the model may call. The agent knows them only through this registry: each tool says
// which group it belongs to (which decides when it is offered), describes itself to the model and
// runs its own calls. The registry starts empty; the tools' own area registers them at start-up.
import { VaultError } from '../../notes/errors';
import { CanvasError } from '../../platform/canvasClient';
import type { ArtifactOp } from '../artifacts/model';
import type { UntrustedFence } from './fence';
import type { ArtifactRef, ChatScope } from './request';

/**
 * When a tool is offered: learning-platform tools with the platform connected, notes tools with
 * a notes folder, proposals with a notes folder (a proposal marked `withPlatformAlone` also with
 * the platform alone), visual and artifact tools when the turn has artifacts, project tools in a
 * project scope with a notes folder.
 */
export type ToolGroup = 'canvas' | 'notes' | 'proposal' | 'visual' | 'artifact' | 'project';

export interface ToolDefinition {
  name: string;
  description: string;
  input_schema: Record<string, unknown>;
}

export interface ToolContext {
  toolUseId: string;
  signal?: AbortSignal;
  /** The turn's copy of the conversation's artifacts, as it stands before this call. */
  artifacts: readonly ArtifactRef[] | undefined;
  voice: boolean;
  /** The turn's fence, for a tool that hands back outside text (notes, Canvas pages, files). */
  fence: UntrustedFence;
  /** Where the chat is working; the project tools read its folder. */
  scope?: ChatScope;
}

export interface ToolOutcome {
  /** What the model reads back. */
  content: string;
  /** A few words for the trace. */
  summary: string;
  /** A proposal card the call forms (its id is the tool-use id); at most one reaches the student per turn. */
  proposal?: { id: string; [key: string]: unknown };
  /** What an artifact call made or changed. */
  artifact?: {
    op: 'create' | 'update';
    id: string;
    title?: string;
    kind?: string;
    version: number;
    /** The whole operation, which the chat applies to its own copy of the artifacts. */
    change?: ArtifactOp;
  };
}

export interface AgentTool extends ToolDefinition {
  group: ToolGroup;
  withPlatformAlone?: boolean;
  run(input: Record<string, unknown>, context: ToolContext): Promise<ToolOutcome>;
}

/** A call the model made wrongly; the model is told, and the turn goes on. */
export class ToolCallError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ToolCallError';
  }
}

/** Failures the model is answered with, rather than ones that end the turn. */
export const answersTheModel = (error: unknown): error is Error =>
  error instanceof CanvasError || error instanceof VaultError || error instanceof ToolCallError;

export class ToolRegistry {
  private readonly tools = new Map<string, AgentTool>();

  /** Adds a tool, replacing one of the same name; answers the removal. */
  register(tool: AgentTool): () => void {
    this.tools.set(tool.name, tool);
    return () => {
      if (this.tools.get(tool.name) === tool) this.tools.delete(tool.name);
    };
  }

  get(name: string): AgentTool | undefined {
    return this.tools.get(name);
  }

  /** Every tool of a group, in the order they were registered. */
  group(group: ToolGroup): AgentTool[] {
    return [...this.tools.values()].filter((t) => t.group === group);
  }

  clear(): void {
    this.tools.clear();
  }
}

/** The tools every turn draws on. */
export const agentTools = new ToolRegistry();

export interface OfferState {
  hasCanvas: boolean;
  hasVault: boolean;
  artifacts: boolean;
  projectScope: boolean;
}

/** The tools a turn offers, in the order the request lists them. */
export function offeredTools(registry: ToolRegistry, state: OfferState): AgentTool[] {
  const out: AgentTool[] = [];
  if (state.hasCanvas) out.push(...registry.group('canvas'));
  if (state.hasVault) out.push(...registry.group('notes'));
  if (state.hasVault) out.push(...registry.group('proposal'));
  else if (state.hasCanvas) out.push(...registry.group('proposal').filter((t) => t.withPlatformAlone));
  if (state.artifacts) out.push(...registry.group('visual'), ...registry.group('artifact'));
  if (state.projectScope && state.hasVault)
    for (const t of registry.group('project')) if (!out.includes(t)) out.push(t);
  return out;
}

export const definitionOf = ({ name, description, input_schema }: AgentTool): ToolDefinition => ({
  name,
  description,
  input_schema,
});
