import { describe, expect, it } from 'vitest';
import { modelDisplayName, modelFor, normaliseStatus } from './providers';

describe('modelDisplayName', () => {
  it.each([
    ['claude-sonnet-5-5', 'Claude Sonnet 5.5'],
    ['claude-opus-5', 'Claude Opus 5'],
    ['claude-sonnet-5-5-20260101', 'Claude Sonnet 5.5'],
    ['Claude-haiku-4-5', 'Claude Haiku 4.5'],
    ['claude-3-5-sonnet-20241022', 'Claude 3.5 Sonnet'],
    ['gpt-5', 'GPT-5'],
    ['some-new-model', 'some-new-model'],
  ])('%s reads %s', (id, name) => expect(modelDisplayName(id)).toBe(name));
});

it('modelFor takes the chosen model, else the tier default', () => {
  expect(modelFor('gemini', 'deep', 'gemini-x')).toBe('gemini-x');
  expect(modelFor('anthropic', 'quick', null)).toBe('claude-sonnet-5');
  expect(modelFor('anthropic', 'deep')).toBe('claude-opus-5');
});

describe('normaliseStatus', () => {
  it('drops unknown providers and an active provider without a key', () => {
    expect(
      normaliseStatus({
        active: 'openai',
        selected: 'openai',
        providers: [
          { id: 'anthropic', hasKey: true, model: null },
          { id: 'mistral', hasKey: true, model: null },
          { id: 'openai', hasKey: false, model: 'gpt-5' },
        ],
      }),
    ).toEqual({
      active: null,
      selected: 'openai',
      providers: [
        { id: 'anthropic', hasKey: true, model: null },
        { id: 'openai', hasKey: false, model: 'gpt-5' },
      ],
    });
  });

  it('reads anything else as no status', () => {
    expect(normaliseStatus('nonsense')).toEqual({ active: null, selected: null, providers: [] });
  });
});
