import { expect, test } from 'vitest';
import { surfaceParam } from './surface';

test.each([
  ['?surface=orb', 'orb'],
  ['?surface=popover', 'popover'],
  ['surface=orb&x=1', 'orb'],
  ['?surface=Orb', null],
  ['?surface=notch', null],
  ['?surface=', null],
  ['', null],
  ['?other=orb', null],
])('%s gives %s', (query, out) => {
  expect(surfaceParam(query)).toBe(out);
});
