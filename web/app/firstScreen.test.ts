import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';

// The static first screen cannot read the design tokens, so it repeats a few of them; a value
// that drifts would flash as the real frame is drawn over it.
const read = (path: string) => readFileSync(join(process.cwd(), path), 'utf8');

function value(css: string, from: string, name: string): string | undefined {
  const start = css.indexOf(from);
  if (start < 0) return undefined;
  return new RegExp(`${name}:\\s*([^;]+);`).exec(css.slice(start))?.[1].trim();
}

test.each([
  ['--ground', '--fs-ground'],
  ['--side', '--fs-side'],
  ['--line', '--fs-line'],
])('the first screen paints %s as the app does, light and dark', (token, own) => {
  const tokens = read('web/ui/styles/tokens.css');
  const first = read('web/public/first-screen.css');
  const light = value(tokens, ':root {', token);
  const dark = value(tokens, '@variant dark {', token);
  expect(light).toMatch(/^#/);
  expect(dark).toMatch(/^#/);
  expect(value(first, '#first-screen {', own)).toBe(light);
  expect(value(first, '@media (prefers-color-scheme: dark)', own)).toBe(dark);
  expect(value(first, ":root[data-theme='dark'] #first-screen", own)).toBe(dark);
});
