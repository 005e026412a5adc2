import { expect, it } from 'vitest';
import { playerText } from './text';

it.each([
  ['plain text stays', 'Hello there.', 'Hello there.'],
  [
    'a fenced block becomes a space',
    'Run this:\n```js\nconst a = 1;\n```\nThen stop.',
    'Run this: Then stop.',
  ],
  ['two blocks each go, the text between stays', '```a```middle```b```', 'middle'],
  ['an unclosed fence is left for the back end', 'See ```code', 'See ```code'],
  [
    'table rows go, with blanks around them',
    'Marks:\n| Unit | Mark |\n  |---|---|  \n| BIO101 | 78 |\nDone.',
    'Marks: Done.',
  ],
  ['a line with one bar is kept', 'either | or', 'either | or'],
  ['images go, links stay', 'Look ![a cell](cell.png) and [notes](n.md).', 'Look and [notes](n.md).'],
  ['white space runs become one space', '  a \n\n\t b  ', 'a b'],
  ['only code is nothing', '```\nx\n```', ''],
])('%s', (_name, input, output) => {
  expect(playerText(input)).toBe(output);
});
