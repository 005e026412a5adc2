// The four AI providers as the page knows them: names, key help, models, and the providers status
// the back end answers. Keys go in through `ai_key_set` and never come back out.

import { invoke, isDesktopApp } from '../bridge';
import { messageOf } from '../lib/errorText';
import { createStore } from '../lib/store';

export const providerIds = ['anthropic', 'openai', 'gemini', 'xai'] as const;
export type ProviderId = (typeof providerIds)[number];

export function isProviderId(id: unknown): id is ProviderId {
  return typeof id === 'string' && (providerIds as readonly string[]).includes(id);
}

export const providerNames: Record<ProviderId, string> = {
  anthropic: 'Claude',
  openai: 'OpenAI',
  gemini: 'Gemini',
  xai: 'Grok',
};

export const providerCompanies: Record<ProviderId, string> = {
  anthropic: 'Anthropic',
  openai: 'OpenAI',
  gemini: 'Google',
  xai: 'xAI',
};

/** The AI tool each provider publishes, as an AI statement names it. */
export const aiToolPublishers: Record<ProviderId, { name: string; publisher: string; url: string }> = {
  anthropic: { name: 'Claude', publisher: 'Anthropic', url: 'https://claude.ai' },
  openai: { name: 'ChatGPT', publisher: 'OpenAI', url: 'https://chatgpt.com' },
  gemini: { name: 'Gemini', publisher: 'Google', url: 'https://gemini.google.com' },
  xai: { name: 'Grok', publisher: 'xAI', url: 'https://grok.com' },
};

/** The provider of a logged use: its own, else the one its model belongs to, else Anthropic. */
export function providerOfUse(entry: { provider?: string | null; model?: string | null }): ProviderId {
  if (isProviderId(entry.provider)) return entry.provider;
  const model = (entry.model ?? '').toLowerCase();
  if (/^gpt|^o\d|^chatgpt/.test(model)) return 'openai';
  if (model.startsWith('gemini')) return 'gemini';
  if (model.startsWith('grok')) return 'xai';
  return 'anthropic';
}

export interface ProviderKeyHelp {
  url: string;
  action: string;
  steps: readonly string[];
  placeholder: string;
}

export const providerKeyHelp: Record<ProviderId, ProviderKeyHelp> = {
  anthropic: {
    url: 'https://platform.claude.com/settings/keys',
    action: 'Open the Claude Console',
    steps: [
      'Sign in to the Claude Console, or make an account.',
      'Add a little credit under Billing, so the key can answer.',
      'Open API keys, press Create Key and name it Lumora.',
      'Copy the key it shows once, and paste it here.',
    ],
    placeholder: 'sk-ant-…',
  },
  openai: {
    url: 'https://platform.openai.com/api-keys',
    action: 'Open OpenAI API keys',
    steps: [
      'Sign in to the OpenAI platform, or make an account.',
      'Add a little credit under Billing, so the key can answer.',
      'Press Create new secret key and name it Lumora.',
      'Copy the key it shows once, and paste it here.',
    ],
    placeholder: 'sk-…',
  },
  gemini: {
    url: 'https://aistudio.google.com/apikey',
    action: 'Open Google AI Studio',
    steps: [
      'Sign in to Google AI Studio with your Google account.',
      'Press Create API key.',
      'Choose or make a project, and name it Lumora if it asks.',
      'Copy the key and paste it here.',
    ],
    placeholder: 'AIza…',
  },
  xai: {
    url: 'https://console.x.ai/',
    action: 'Open the xAI console',
    steps: [
      'Sign in to the xAI console, or make an account.',
      'Add a little credit, so the key can answer.',
      'Open API Keys, press Create API Key and name it Lumora.',
      'Copy the key and paste it here.',
    ],
    placeholder: 'xai-…',
  },
};

export type ModelTier = 'quick' | 'deep';

export interface ModelChoice {
  id: string;
  label: string;
}

export const providerModelChoices: Record<Exclude<ProviderId, 'anthropic'>, readonly ModelChoice[]> = {
  openai: [
    { id: 'gpt-5-mini', label: 'GPT-5 mini' },
    { id: 'gpt-5', label: 'GPT-5' },
  ],
  gemini: [
    { id: 'gemini-2.5-flash', label: 'Gemini 2.5 Flash' },
    { id: 'gemini-2.5-pro', label: 'Gemini 2.5 Pro' },
  ],
  xai: [
    { id: 'grok-4-fast', label: 'Grok 4 Fast' },
    { id: 'grok-4', label: 'Grok 4' },
  ],
};

const defaultModels: Record<ProviderId, Record<ModelTier, string>> = {
  anthropic: { quick: 'claude-sonnet-5', deep: 'claude-opus-5' },
  openai: { quick: 'gpt-5-mini', deep: 'gpt-5' },
  gemini: { quick: 'gemini-2.5-flash', deep: 'gemini-2.5-pro' },
  xai: { quick: 'grok-4-fast', deep: 'grok-4' },
};

/** The chosen model, else the provider's default for the tier. */
export function modelFor(provider: ProviderId, tier: ModelTier, chosen?: string | null): string {
  return chosen || defaultModels[provider][tier];
}

/** The label of a listed model, else its id. */
export function modelLabel(id: string): string {
  for (const list of Object.values(providerModelChoices)) {
    const found = list.find((m) => m.id === id);
    if (found) return found.label;
  }
  return id;
}

/** "claude-sonnet-5-5-20260101" reads "Claude Sonnet 5.5"; other ids read as their label. */
export function modelDisplayName(id: string): string {
  if (!/^claude/i.test(id)) return modelLabel(id);
  const rest = id
    .slice('claude'.length)
    .replace(/-\d{8}$/, '')
    .split('-')
    .filter(Boolean);
  const words: string[] = [];
  for (const part of rest) {
    const last = words[words.length - 1];
    if (/^\d+$/.test(part) && last !== undefined && /^\d+(\.\d+)*$/.test(last))
      words[words.length - 1] = `${last}.${part}`;
    else words.push(part.charAt(0).toUpperCase() + part.slice(1));
  }
  return ['Claude', ...words].join(' ');
}

const abilities: Record<ProviderId, readonly string[]> = {
  anthropic: [
    'Reads PDF pages as they look, with their pictures and tables.',
    'Reads PNG, JPEG, GIF and WebP images.',
    'Can point to the page of a file that an answer comes from.',
    'Deep thinking shows a summary of how it reasoned.',
  ],
  openai: [
    'Reads PDF files as their pages and text.',
    'Reads PNG, JPEG, GIF and WebP images.',
    'Does not point to the page an answer comes from.',
    'Deep thinking shows a short summary of how it reasoned.',
  ],
  gemini: [
    'Reads PDF files as their pages and text.',
    'Reads PNG, JPEG and WebP images.',
    'Does not point to the page an answer comes from.',
    'Deep thinking shows a summary of how it reasoned.',
  ],
  xai: [
    'Reads the text of PDF files, not their pictures.',
    'Reads PNG and JPEG images.',
    'Does not point to the page an answer comes from.',
    'Deep thinking does not show how it reasoned.',
  ],
};

export function providerAbilities(provider: ProviderId): readonly string[] {
  return abilities[provider];
}

/** What the student reads when a key check did not pass. */
export function keyProblemText(
  provider: ProviderId,
  detail: string | undefined,
): { title: string; body: string } {
  const name = providerNames[provider];
  const company = providerCompanies[provider];
  if (detail === 'no_key')
    return { title: 'No key is saved yet.', body: `Paste your ${name} key here to connect it.` };
  if (detail === 'rejected')
    return {
      title: `${company} didn't accept this key.`,
      body: 'Make a new key and paste it here. A key that was deleted, or copied with a letter missing, looks like this.',
    };
  if (detail === 'billing')
    return {
      title: `Your ${company} account is out of credit.`,
      body: `Add credit on the ${company} site, then check again.`,
    };
  if (detail === 'unreachable')
    return {
      title: `Couldn't reach ${company}.`,
      body: 'Check your connection, then check again. The key may be fine.',
    };
  const status = detail?.match(/^status:(\d+)$/)?.[1];
  if (status === '429')
    return { title: `${company} is busy or limiting this key.`, body: 'Wait a minute, then check again.' };
  if (status)
    return {
      title: `${company} answered with an error (${status}).`,
      body: 'Check again in a moment. The key may be fine.',
    };
  return {
    title: "That check didn't work.",
    body: 'Try again. If it keeps happening, quit and reopen Lumora, or write to the support address below.',
  };
}

export interface ProviderState {
  id: ProviderId;
  hasKey: boolean;
  model: string | null;
}

export interface ProvidersStatus {
  active: ProviderId | null;
  selected: ProviderId | null;
  providers: ProviderState[];
}

/** Unknown providers dropped; `active` kept only when that provider has a key. */
export function normaliseStatus(raw: unknown): ProvidersStatus {
  const record = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const list = Array.isArray(record.providers) ? record.providers : [];
  const providers: ProviderState[] = [];
  for (const id of providerIds) {
    const p = list.find((x) => x && typeof x === 'object' && (x as { id?: unknown }).id === id) as
      { hasKey?: unknown; model?: unknown } | undefined;
    if (!p) continue;
    providers.push({
      id,
      hasKey: p.hasKey === true,
      model: typeof p.model === 'string' && p.model ? p.model : null,
    });
  }
  const active =
    isProviderId(record.active) && providers.some((p) => p.id === record.active && p.hasKey)
      ? record.active
      : null;
  const selected = isProviderId(record.selected) ? record.selected : null;
  return { active, selected, providers };
}

export interface ProvidersSnapshot {
  status: ProvidersStatus | null;
  /** True once any request for the status has ended, a failed one included. */
  loaded: boolean;
}

const providerStatus = createStore<ProvidersSnapshot>({ status: null, loaded: false });

function store(status: ProvidersStatus): ProvidersStatus {
  providerStatus.set({ status, loaded: true });
  return status;
}

/** The last status the back end answered, and whether it has been looked for yet. */
export const getProvidersStatus = providerStatus.get;

export const subscribeProvidersStatus = providerStatus.subscribe;

function ended(): void {
  providerStatus.set((s) => (s.loaded ? s : { ...s, loaded: true }));
}

export function activeProvider(): ProviderId | null {
  return providerStatus.get().status?.active ?? null;
}

export async function aiProvidersStatus(): Promise<ProvidersStatus> {
  try {
    return store(normaliseStatus(await invoke('ai_providers_status')));
  } catch (e) {
    ended();
    throw e;
  }
}

const sentence = (e: unknown) => new Error(messageOf(e));

async function change(command: string, args: Record<string, unknown>): Promise<ProvidersStatus> {
  try {
    return store(normaliseStatus(await invoke(command, args)));
  } catch (e) {
    throw sentence(e);
  }
}

export const aiKeySet = (provider: ProviderId, key: string) => change('ai_key_set', { provider, key });
export const aiKeyClear = (provider: ProviderId) => change('ai_key_clear', { provider });
export const aiProviderSelect = (provider: ProviderId) => change('ai_provider_select', { provider });
export const aiModelSelect = (provider: ProviderId, model: string | null) =>
  change('ai_model_select', { provider, model });

export interface KeyCheckAnswer {
  ok: boolean;
  detail?: string;
  models: string[];
}

/**
 * Lists the provider's models with its stored key, or with `candidate` when one is given: a key
 * that is tried before it is stored, so a refused one never replaces a working one.
 */
export async function aiKeyCheck(provider: ProviderId, candidate?: string): Promise<KeyCheckAnswer> {
  try {
    const args: Record<string, unknown> = { provider };
    if (candidate !== undefined) args.key = candidate;
    const a = (await invoke('ai_key_check', args)) as Partial<KeyCheckAnswer> | null;
    return {
      ok: a?.ok === true,
      ...(typeof a?.detail === 'string' ? { detail: a.detail } : {}),
      models: Array.isArray(a?.models) ? a.models.filter((m): m is string => typeof m === 'string') : [],
    };
  } catch (e) {
    return { ok: false, detail: messageOf(e), models: [] };
  }
}

/** For tests: forget the status. */
export function resetProvidersStatus(): void {
  providerStatus.set({ status: null, loaded: false });
}

export { isDesktopApp };
