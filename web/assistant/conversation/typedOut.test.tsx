import { render, screen } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { words } from '../../platform/words';
import { TalkButton } from './talk';
import { typedFrame, typedSuggestions, typedTiming } from './typedOut';

describe('the typed-out suggestion', () => {
  const { typeMs, holdMs, eraseMs, gapMs } = typedTiming;
  test.each([
    [0, { index: 0, text: 'A' }],
    [typeMs * 2, { index: 0, text: 'Abc' }],
    [typeMs * 3 + holdMs - 1, { index: 0, text: 'Abc' }],
    [typeMs * 3 + holdMs + eraseMs, { index: 0, text: 'A' }],
    [typeMs * 3 + holdMs + eraseMs * 3, { index: 0, text: '' }],
    [typeMs * 3 + holdMs + eraseMs * 3 + gapMs, { index: 1, text: 'X' }],
  ])('at %d ms', (ms, frame) => expect(typedFrame(['Abc', 'Xy'], ms)).toEqual(frame));

  test('only starters of three words or more that do not wait for more, rephrased', () => {
    expect(
      typedSuggestions([
        { label: 'Explain', text: 'Explain ' },
        { label: 'Deadlines', text: "What's due in the next two weeks?" },
        { label: 'Plan my week', link: '/calendar', hint: '' },
        { label: 'Short', text: 'Quiz me' },
      ]),
    ).toEqual([
      { text: "What's due in the next two weeks?", shown: "Ask me what's due in the next two weeks" },
    ]);
  });
});

describe('the talk button', () => {
  test.each([
    ['available', false, 'Talk to Vessa out loud'],
    [null, false, 'Talk to Vessa out loud'],
    ['permission_undetermined', false, 'Talk to Vessa out loud'],
    ['not_supported', true, words.micUnavailable],
    ['permission_denied', true, words.micUnavailable],
    ['restricted', true, words.micUnavailable],
    ['on_device_unavailable', true, words.micUnavailable],
  ])('with %s', (availability, disabled, title) => {
    render(<TalkButton conversation={{ availability, start: () => {} }} />);
    const button = screen.getByRole('button', { name: 'Talk to Vessa' });
    expect(button.hasAttribute('disabled')).toBe(disabled);
    expect(button).toHaveAttribute('title', title);
  });
});
