import { expect, test } from 'vitest';
import * as marks from './marks';

const svgOf = (url: string) => {
  expect(url.startsWith('data:image/svg+xml,')).toBe(true);
  return decodeURIComponent(url.slice('data:image/svg+xml,'.length));
};

test.each([
  ['canvasLogo', /<title>Canvas<\/title>/, /fill="currentColor"/],
  ['grokLogo', /<title>Grok<\/title>/, /currentColor/],
  ['claudeLogo', /#D97757/i, /<path/],
  ['geminiLogo', /radialGradient|linearGradient/, /<path/],
  ['openaiLogoLight', /fill="#000"/, /<path/],
  ['openaiLogoDark', /fill="#fff"/, /<path/],
  ['outlookLogo', /#0072c6/i, /<path/],
] as const)('%s is a standalone drawing', (name, a, b) => {
  const svg = svgOf(marks[name]);
  expect(svg).toMatch(/^<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  expect(svg).toMatch(/<svg[^>]* width="\d+" height="\d+"/);
  expect(svg).not.toMatch(/style="/);
  expect(svg).toMatch(a);
  expect(svg).toMatch(b);
});
