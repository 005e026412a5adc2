// The four AI providers as the page knows them: names, key help, models, and the providers status
// the back end answers. Keys go in through `ai_key_set` and never come back out.

import { invoke, isDesktopApp } from '../bridge';
import { messageOf } from '../lib/errorText';
import { supportAddress } from '../lib/product';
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
  openai: { name: 'GPT', publisher: 'OpenAI', url: 'https://chatgpt.com' },
  gemini: { name: 'Gemini', publisher: 'Google', url: 'https://gemini.google.com' },
  xai: { name: 'Grok', publisher: 'xAI', url: 'https://grok.com' },
};

/** The provider a model id belongs to, by the way each provider names its models. */
export function providerOfModel(model: string): ProviderId | null {
  const id = model.trim().toLowerCase();
  if (/^claude(-|$)/.test(id)) return 'anthropic';
  if (/^(gpt-|chatgpt-|o\d)/.test(id)) return 'openai';
  if (/^gemini(-|$)/.test(id)) return 'gemini';
  if (/^grok(-|$)/.test(id)) return 'xai';
  return null;
}

/** The provider of a logged use: its own, else the one its model belongs to, else Anthropic. */
export function providerOfUse(entry: { provider?: string | null; model?: string | null }): ProviderId {
  if (isProviderId(entry.provider)) return entry.provider;
  return providerOfModel(entry.model ?? '') ?? 'anthropic';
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
      'Sign in to the Claude Console.',
      'Add some credit under Billing.',
      'Open API keys and press Create key. Name it Lumora.',
      'Copy it now. Anthropic does not show it again.',
    ],
    placeholder: 'sk-ant-…',
  },
  openai: {
    url: 'https://platform.openai.com/api-keys',
    action: 'Open OpenAI API keys',
    steps: [
      'Sign in to the OpenAI platform.',
      'Add a payment method and some credit under Billing.',
      'Open API keys and press Create new secret key. Name it Lumora.',
      'Copy it now. OpenAI shows it only once.',
    ],
    placeholder: 'sk-…',
  },
  gemini: {
    url: 'https://aistudio.google.com/apikey',
    action: 'Open Google AI Studio',
    steps: [
      'Sign in to Google AI Studio with your Google account.',
      'Open API keys and press Create API key.',
      'Copy the key.',
      "For more than light use, turn on billing for that key's project.",
    ],
    placeholder: 'AIza…',
  },
  xai: {
    url: 'https://console.x.ai/',
    action: 'Open the xAI console',
    steps: [
      'Sign in to the xAI console.',
      'Buy some credit under Billing.',
      'Open API keys and press Create API key. Name it Lumora.',
      'Copy it now. xAI shows it only once.',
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
    { id: 'gpt-6-astra', label: 'GPT-6 Astra' },
    { id: 'gpt-6.1-sol', label: 'GPT-6.1 Sol' },
    { id: 'gpt-6-luna', label: 'GPT-6 Luna' },
  ],
  gemini: [
    { id: 'gemini-3.8-flash', label: 'Gemini 3.8 Flash' },
    { id: 'gemini-3.5-flash-lite', label: 'Gemini 3.5 Flash-Lite' },
    { id: 'gemini-3.1-pro-preview', label: 'Gemini 3.1 Pro (preview)' },
  ],
  xai: [
    { id: 'grok-4.7', label: 'Grok 4.7' },
    { id: 'grok-4.3', label: 'Grok 4.3' },
  ],
};

export const providerDefaultModels: Record<ProviderId, Record<ModelTier, string>> = {
  anthropic: { deep: 'claude-opus-5', quick: 'claude-sonnet-5' },
  openai: { deep: 'gpt-6.1-sol', quick: 'gpt-6.1-sol' },
  gemini: { deep: 'gemini-3.8-flash', quick: 'gemini-3.5-flash-lite' },
  xai: { deep: 'grok-4.7', quick: 'grok-4.3' },
};

/** The pinned model, else the provider's default: the deep one in "deep", the quick one in any other mode. */
export function modelFor(provider: ProviderId, mode: string, pinned?: string | null): string {
  if (pinned) return pinned;
  return providerDefaultModels[provider][mode === 'deep' ? 'deep' : 'quick'];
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

export interface ProviderCapabilities {
  pdf: 'pages' | 'text';
  images: readonly string[];
  tools: boolean;
  citations: boolean;
  thinking: 'shown' | 'hidden';
}

const allImageTypes = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'] as const;

export const providerCapabilities: Record<ProviderId, ProviderCapabilities> = {
  anthropic: { pdf: 'pages', images: allImageTypes, tools: true, citations: true, thinking: 'shown' },
  openai: { pdf: 'pages', images: allImageTypes, tools: true, citations: false, thinking: 'hidden' },
  gemini: {
    pdf: 'pages',
    images: ['image/png', 'image/jpeg', 'image/webp'],
    tools: true,
    citations: false,
    thinking: 'shown',
  },
  xai: {
    pdf: 'text',
    images: ['image/png', 'image/jpeg'],
    tools: true,
    citations: false,
    thinking: 'hidden',
  },
};

/** What the provider can read and show, in four sentences for Settings. */
export function providerAbilities(provider: ProviderId): readonly string[] {
  const can = providerCapabilities[provider];
  return [
    can.pdf === 'pages'
      ? 'Reads PDFs as pages, figures included.'
      : "Can't read PDF pages, so Lumora sends the text of a PDF instead. Figures and scanned pages don't go.",
    allImageTypes.every((t) => can.images.includes(t))
      ? 'Reads images.'
      : 'Reads PNG and JPEG images. Lumora converts other images to JPEG first.',
    can.citations
      ? 'Answers point to the page of a document they used.'
      : `${providerNames[provider]} doesn't mark which page of a document it used, so answers come without page marks.`,
    can.thinking === 'shown'
      ? 'Deep thinking shows a summary of its reasoning.'
      : 'Deep thinking reasons first, but only the answer is shown.',
  ];
}

export const pdfAsTextNotice = (provider: ProviderId) =>
  `${providerNames[provider]} can't read PDF pages, so its text was sent instead`;

export const imageAsJpegNotice = (provider: ProviderId) =>
  `${providerNames[provider]} can't read that image type, so it was sent as a JPEG`;

/** The sentence for a failed assistant request, or the empty text when none fits. */
export function providerErrorText(provider: ProviderId, status: number, code?: string | null): string {
  const company = providerCompanies[provider];
  if (code === 'billing')
    return `Your ${company} account is out of credit. Add credit on the ${company} site, then try again.`;
  if (code === 'no_key') return `Add your ${providerNames[provider]} key in Settings.`;
  if (status === 401) return `${company} didn't accept this key. Check it in Settings.`;
  if (status === 403) return `This ${company} key can't use that model. Choose another in Settings.`;
  if (status === 404) return `${company} doesn't offer that model to this key. Choose another in Settings.`;
  if (status === 429)
    return provider === 'gemini'
      ? "Google's limit for this key is used up for now. Wait a minute and try again, or turn on billing for it in Google AI Studio."
      : `${company} is limiting requests on this key. Wait a minute and try again, or raise the limit on the ${company} site.`;
  if (status === 0) return `Couldn't reach ${company}. Check your connection and try again.`;
  if (status >= 500) return `${company} had a problem answering. Try again in a moment.`;
  return '';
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
  const rest = detail?.startsWith('status:') ? detail.slice('status:'.length).trim() : '';
  const status = rest && Number.isFinite(Number(rest)) ? Number(rest) : null;
  if (status === 429)
    return { title: `${company} is busy or limiting this key.`, body: 'Wait a minute, then check again.' };
  if (status !== null)
    return {
      title: `${company} answered with an error (${status}).`,
      body: 'Check again in a moment. The key may be fine.',
    };
  return {
    title: "That check didn't work.",
    body: `Try again. If it keeps failing, quit and reopen Lumora, or email ${supportAddress}.`,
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

export const emptyProvidersStatus: ProvidersStatus = {
  active: null,
  selected: null,
  providers: providerIds.map((id) => ({ id, hasKey: false, model: null })),
};

/** All four providers in their order, whatever the answer listed; `active` kept only when that provider has a key. */
export function normaliseStatus(raw: unknown): ProvidersStatus {
  if (!raw || typeof raw !== 'object') return emptyProvidersStatus;
  const record = raw as Record<string, unknown>;
  const list = Array.isArray(record.providers) ? record.providers : [];
  const providers: ProviderState[] = providerIds.map((id) => {
    const p = list.find((x) => x && typeof x === 'object' && (x as { id?: unknown }).id === id) as
      { hasKey?: unknown; model?: unknown } | undefined;
    return {
      id,
      hasKey: p?.hasKey === true,
      model: typeof p?.model === 'string' && p.model ? p.model : null,
    };
  });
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

/** The active provider of the last status, or undefined before any status has arrived. */
export function activeProvider(): ProviderId | null | undefined {
  return providerStatus.get().status?.active;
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
      ...(typeof a?.detail === 'string' && a.detail ? { detail: a.detail } : {}),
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
