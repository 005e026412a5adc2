import { describe, expect, test } from 'vitest';
import { cn } from './cn';

describe('cn', () => {
  test.each([
    ['later class of one group wins', ['px-2 py-1', 'px-4'], 'py-1 px-4'],
    ['token colours conflict with each other', ['text-ink-2', 'text-ink'], 'text-ink'],
    ['a token colour does not remove a text size', ['text-md', 'text-ink-2'], 'text-md text-ink-2'],
    ['text sizes of our scale conflict', ['text-sm', 'text-md'], 'text-md'],
    ['shadow tokens are shadows, not colours', ['shadow-card', 'shadow-float'], 'shadow-float'],
    ['a shadow token keeps a shadow colour', ['shadow-card shadow-ink-2'], 'shadow-card shadow-ink-2'],
    ['shorthand after longhands removes them', ['px-2 py-1 p-3'], 'p-3'],
    ['shorthand before longhands keeps all', ['p-3 px-2 py-1'], 'p-3 px-2 py-1'],
    [
      'variants in another order are the same set',
      ['hover:focus:bg-hover', 'focus:hover:bg-pressed'],
      'focus:hover:bg-pressed',
    ],
    ['important does not conflict with unmarked', ['bg-surface!', 'bg-raise'], 'bg-surface! bg-raise'],
    ['leading important mark counts the same', ['!bg-surface', 'bg-raise!'], 'bg-raise!'],
    [
      'arbitrary properties conflict only with themselves',
      ['[--card-pad:1rem] [--page:red]', '[--card-pad:2rem]'],
      '[--page:red] [--card-pad:2rem]',
    ],
    ['negative values are understood', ['-mt-2', 'mt-4'], 'mt-4'],
    ['postfix modifiers are understood', ['text-sm/6', 'text-md'], 'text-md'],
    [
      'unknown classes are kept',
      ['scroll-edge materialize', 'scroll-edge'],
      'scroll-edge materialize scroll-edge',
    ],
    [
      'a type class overrides an earlier size and weight',
      ['text-sm font-semibold', 'type-body'],
      'type-body',
    ],
    ['a weight after a type class is kept', ['type-label', 'font-normal'], 'type-label font-normal'],
    ['type classes conflict with each other', ['type-control', 'type-small'], 'type-small'],
    ['materials conflict with each other', ['mat-pop', 'mat-panel'], 'mat-panel'],
  ])('%s', (_, input, out) => {
    expect(cn(...input)).toBe(out);
  });

  test('joins text, lists and objects, skipping empty values', () => {
    expect(cn('a', ['b', ['c', null]], { d: true, e: false }, false, undefined, '', 0)).toBe('a b c d');
  });

  test('an input without conflicts and with single spaces comes back as it was', () => {
    const input = 'flex items-center gap-2 text-ink';
    expect(cn(input)).toBe(input);
  });

  test('repeated calls give the same answer, even when a list changed in place', () => {
    const list = ['px-2'];
    expect(cn('py-1', list)).toBe('py-1 px-2');
    list.push('px-4');
    expect(cn('py-1', list)).toBe('py-1 px-4');
    expect(cn('py-1', 'px-2')).toBe('py-1 px-2');
    expect(cn('py-1', 'px-2')).toBe('py-1 px-2');
  });
});
