// What a turn needs before its first round: where it goes, with which model, and what the
// student has connected.
import { vaultRoot } from '../../notes/location';
import { readStudySetting, secretExists } from '../../study/data/studySettings';
import { defaultUniversity } from '../../study/terms/terms';
import { aiProvidersStatus, modelFor, type ProviderId, type ProvidersStatus } from '../providers';
import { AssistantError, noKeyText } from './errors';
import { modelOfMode, modeOf, type AgentMode, type ModelSettings } from './mode';
import type { PromptUniversity } from './prompt';
import {
  buildRequest,
  type AgentInput,
  type BuiltRequest,
  type ChatScope,
  type ImageConverter,
} from './request';
import { convertToJpeg } from './images';
import { scopeContext } from './scope';
import type { ToolRegistry } from './tools';

/** The facilities a turn reads; each can be replaced, which is how the tests hold a turn still. */
export interface TurnDeps {
  providersStatus?: () => Promise<ProvidersStatus>;
  hasAnthropicKey?: () => Promise<boolean>;
  modelSettings?: () => Promise<ModelSettings>;
  hasCanvas?: () => Promise<boolean>;
  hasVault?: () => Promise<boolean>;
  scopeContext?: (scope: ChatScope) => Promise<string | null>;
  university?: () => PromptUniversity | null;
  now?: () => Date;
  convertImage?: ImageConverter;
}

export interface Route {
  provider: ProviderId;
  /** The model the student pinned for the provider, or null. */
  pinned: string | null;
}

export async function chooseRoute(deps: TurnDeps = {}): Promise<Route> {
  let status: ProvidersStatus | null = null;
  try {
    status = await (deps.providersStatus ?? aiProvidersStatus)();
  } catch {
    status = null;
  }
  if (status) {
    const active = status.active;
    if (active)
      return { provider: active, pinned: status.providers.find((p) => p.id === active)?.model ?? null };
  } else if (await (deps.hasAnthropicKey ?? (() => secretExists('anthropic_api_key')))()) {
    return { provider: 'anthropic', pinned: null };
  }
  throw new AssistantError(noKeyText, 400);
}

export async function readModelSettings(): Promise<ModelSettings> {
  const [quickModel, deepModel] = await Promise.all([
    readStudySetting('quickModel').catch(() => undefined),
    readStudySetting('deepModel').catch(() => undefined),
  ]);
  return { quickModel, deepModel };
}

async function notesFolderThere(): Promise<boolean> {
  try {
    return (await vaultRoot()) !== null;
  } catch {
    return false;
  }
}

/** The model of a turn: a pin wins for every provider; else Anthropic follows the mode settings. */
export function modelOfTurn(route: Route, mode: AgentMode, settings: ModelSettings): string {
  if (route.pinned) return route.pinned;
  return route.provider === 'anthropic' ? modelOfMode(mode, settings) : modelFor(route.provider, mode);
}

export interface PreparedTurn {
  built: BuiltRequest;
  provider: ProviderId;
  model: string;
  mode: AgentMode;
}

export async function prepareTurn(
  input: AgentInput,
  tools: ToolRegistry,
  deps: TurnDeps = {},
): Promise<PreparedTurn> {
  const mode = modeOf(input.mode);
  const scope: ChatScope = input.scope ?? { kind: 'none' };
  const readScope = deps.scopeContext ?? (async (s: ChatScope) => (await scopeContext(s))?.text ?? null);
  const needScope = input.scopeText === undefined && scope.kind !== 'none';
  const [settings, hasCanvas, hasVault, scopeText] = await Promise.all([
    (deps.modelSettings ?? readModelSettings)().catch((): ModelSettings => ({})),
    (deps.hasCanvas ?? (() => secretExists('canvas_token')))().catch(() => false),
    (deps.hasVault ?? notesFolderThere)().catch(() => false),
    needScope ? readScope(scope).catch(() => null) : Promise.resolve(input.scopeText ?? null),
  ]);
  const route = await chooseRoute(deps);
  const model = modelOfTurn(route, mode, settings);
  const built = await buildRequest(input, {
    mode,
    model,
    provider: route.provider,
    hasCanvas,
    hasVault,
    scope,
    scopeText,
    tools,
    university: (deps.university ?? defaultUniversity)(),
    now: (deps.now ?? (() => new Date()))(),
    convertImage: deps.convertImage ?? convertToJpeg,
  });
  return { built, provider: route.provider, model, mode };
}
