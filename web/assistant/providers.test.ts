import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import {
  activeProvider,
  aiKeyCheck,
  aiKeySet,
  aiProvidersStatus,
  emptyProvidersStatus,
  getProvidersStatus,
  keyProblemText,
  modelDisplayName,
  modelFor,
  modelLabel,
  normaliseStatus,
  providerAbilities,
  providerErrorText,
  providerOfModel,
  resetProvidersStatus,
  subscribeProvidersStatus,
} from './providers';

describe('modelDisplayName', () => {
  it.each([
    ['claude-sonnet-5-5', 'Claude Sonnet 5.5'],
    ['claude-opus-5', 'Claude Opus 5'],
    ['claude-sonnet-5-5-20260101', 'Claude Sonnet 5.5'],
    ['Claude-haiku-4-5', 'Claude Haiku 4.5'],
    ['claude-3-5-sonnet-20241022', 'Claude 3.5 Sonnet'],
    ['gpt-6.1-sol', 'GPT-6.1 Sol'],
    ['some-new-model', 'some-new-model'],
  ])('%s reads %s', (id, name) => expect(modelDisplayName(id)).toBe(name));
});

describe('models', () => {
  it('modelFor takes the pinned model whatever the mode, else the mode default', () => {
    expect(modelFor('gemini', 'deep', 'gemini-x')).toBe('gemini-x');
    expect(modelFor('gemini', 'quick', 'gemini-x')).toBe('gemini-x');
    expect(modelFor('gemini', 'deep', null)).toBe('gemini-3.8-flash');
    expect(modelFor('gemini', 'quick')).toBe('gemini-3.5-flash-lite');
    expect(modelFor('xai', 'whatever')).toBe('grok-4.3');
    expect(modelFor('anthropic', 'deep')).toBe('claude-opus-5');
  });

  it.each([
    ['claude', 'anthropic'],
    [' Claude-Opus-5 ', 'anthropic'],
    ['claudette', null],
    ['gpt-6-astra', 'openai'],
    ['chatgpt-4o', 'openai'],
    ['o3', 'openai'],
    ['o4-mini', 'openai'],
    ['omni', null],
    ['gpt4', null],
    ['gemini', 'gemini'],
    ['gemini-3.8-flash', 'gemini'],
    ['grok-4.7', 'xai'],
    ['grokker', null],
    ['', null],
  ])('providerOfModel(%j) is %s', (id, provider) => expect(providerOfModel(id)).toBe(provider));

  it('modelLabel names a listed model and leaves others as their id', () => {
    expect(modelLabel('gemini-3.1-pro-preview')).toBe('Gemini 3.1 Pro (preview)');
    expect(modelLabel('grok-9')).toBe('grok-9');
  });
});

describe('providerAbilities', () => {
  it('reads each line from the capability table', () => {
    expect(providerAbilities('anthropic')).toEqual([
      'Reads PDFs as pages, figures included.',
      'Reads images.',
      'Answers point to the page of a document they used.',
      'Deep thinking shows a summary of its reasoning.',
    ]);
    // Three image types of four is "fewer".
    expect(providerAbilities('gemini')[1]).toBe(
      'Reads PNG and JPEG images. Lumora converts other images to JPEG first.',
    );
    expect(providerAbilities('xai')).toEqual([
      "Can't read PDF pages, so Lumora sends the text of a PDF instead. Figures and scanned pages don't go.",
      'Reads PNG and JPEG images. Lumora converts other images to JPEG first.',
      "Grok doesn't mark which page of a document it used, so answers come without page marks.",
      'Deep thinking reasons first, but only the answer is shown.',
    ]);
  });
});

describe('providerErrorText', () => {
  it.each([
    [
      'openai',
      429,
      'billing',
      'Your OpenAI account is out of credit. Add credit on the OpenAI site, then try again.',
    ],
    ['xai', 400, 'no_key', 'Add your Grok key in Settings.'],
    ['anthropic', 401, 'authentication_error', "Anthropic didn't accept this key. Check it in Settings."],
    ['gemini', 403, null, "This Google key can't use that model. Choose another in Settings."],
    [
      'openai',
      404,
      'model_not_found',
      "OpenAI doesn't offer that model to this key. Choose another in Settings.",
    ],
    [
      'gemini',
      429,
      'RESOURCE_EXHAUSTED',
      "Google's limit for this key is used up for now. Wait a minute and try again, or turn on billing for it in Google AI Studio.",
    ],
    [
      'xai',
      429,
      'rate_limit_exceeded',
      'xAI is limiting requests on this key. Wait a minute and try again, or raise the limit on the xAI site.',
    ],
    ['anthropic', 0, null, "Couldn't reach Anthropic. Check your connection and try again."],
    ['gemini', 503, undefined, 'Google had a problem answering. Try again in a moment.'],
    ['anthropic', 529, 'overloaded_error', 'Anthropic had a problem answering. Try again in a moment.'],
    ['openai', 400, undefined, ''],
  ] as const)('%s %i %s', (provider, status, code, text) =>
    expect(providerErrorText(provider, status, code)).toBe(text),
  );
});

describe('keyProblemText', () => {
  it.each([
    ['no_key', 'No key is saved yet.', 'Paste your Gemini key here to connect it.'],
    [
      'rejected',
      "Google didn't accept this key.",
      'Make a new key and paste it here. A key that was deleted, or copied with a letter missing, looks like this.',
    ],
    ['billing', 'Your Google account is out of credit.', 'Add credit on the Google site, then check again.'],
    [
      'unreachable',
      "Couldn't reach Google.",
      'Check your connection, then check again. The key may be fine.',
    ],
    ['status:429', 'Google is busy or limiting this key.', 'Wait a minute, then check again.'],
    ['status:503', 'Google answered with an error (503).', 'Check again in a moment. The key may be fine.'],
    [
      'Unknown AI provider',
      "That check didn't work.",
      'Try again. If it keeps failing, quit and reopen Lumora, or email torvin@torvinkestly.com.',
    ],
    [undefined, "That check didn't work.", expect.stringContaining('or email')],
  ])('%s', (detail, title, body) => expect(keyProblemText('gemini', detail)).toEqual({ title, body }));
});

describe('normaliseStatus', () => {
  it('rebuilds all four providers in order and drops an active provider without a key', () => {
    expect(
      normaliseStatus({
        active: 'openai',
        selected: 'openai',
        providers: [
          { id: 'xai', hasKey: 'yes', model: '' },
          { id: 'mistral', hasKey: true, model: null },
          { id: 'openai', hasKey: false, model: 'gpt-6-luna' },
          { id: 'anthropic', hasKey: true, model: null },
        ],
      }),
    ).toEqual({
      active: null,
      selected: 'openai',
      providers: [
        { id: 'anthropic', hasKey: true, model: null },
        { id: 'openai', hasKey: false, model: 'gpt-6-luna' },
        { id: 'gemini', hasKey: false, model: null },
        { id: 'xai', hasKey: false, model: null },
      ],
    });
  });

  it('keeps an active provider with a key and drops an unknown selection', () => {
    const status = normaliseStatus({
      active: 'gemini',
      selected: 'mistral',
      providers: [{ id: 'gemini', hasKey: true }],
    });
    expect(status.active).toBe('gemini');
    expect(status.selected).toBeNull();
  });

  it.each([['nonsense'], [null], [7]])('reads %j as the empty status', (raw) =>
    expect(normaliseStatus(raw)).toEqual(emptyProvidersStatus),
  );
});

describe('the status store and its commands', () => {
  afterEach(() => resetProvidersStatus());

  it('publishes each answer to the subscribers in order and answers it', async () => {
    installFakeBridge({
      ai_providers_status: () => ({
        active: 'xai',
        selected: 'xai',
        providers: [{ id: 'xai', hasKey: true }],
      }),
      ai_key_set: () => {
        throw new Error("Couldn't access platform secure storage");
      },
    });
    expect(activeProvider()).toBeUndefined();
    const heard: string[] = [];
    const offA = subscribeProvidersStatus(() => heard.push(`a:${getProvidersStatus().status?.active}`));
    const offB = subscribeProvidersStatus(() => heard.push(`b:${getProvidersStatus().status?.active}`));
    const answer = await aiProvidersStatus();
    expect(answer.active).toBe('xai');
    expect(getProvidersStatus()).toEqual({ status: answer, loaded: true });
    expect(heard).toEqual(['a:xai', 'b:xai']);
    expect(activeProvider()).toBe('xai');

    // A failed command rejects with its sentence and leaves the last status.
    await expect(aiKeySet('openai', 'sk-x')).rejects.toThrow("Couldn't access platform secure storage");
    expect(getProvidersStatus().status).toBe(answer);
    offA();
    offB();
  });

  it('aiKeyCheck answers a failure as a detail instead of rejecting', async () => {
    installFakeBridge({
      ai_key_check: (a) => {
        const { provider } = a as { provider: string };
        if (provider === 'mistral') throw new Error('Unknown AI provider');
        if (provider === 'openai') return { ok: 'yes', detail: '', models: 'gpt' };
        return { ok: true, models: ['gemini-3.8-flash'] };
      },
    });
    expect(await aiKeyCheck('mistral' as never)).toEqual({
      ok: false,
      detail: 'Unknown AI provider',
      models: [],
    });
    expect(await aiKeyCheck('openai')).toEqual({ ok: false, models: [] });
    expect(await aiKeyCheck('gemini')).toEqual({ ok: true, models: ['gemini-3.8-flash'] });
  });
});
