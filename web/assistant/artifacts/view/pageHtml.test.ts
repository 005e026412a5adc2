import { describe, expect, it } from 'vitest';
import { cleanStyle, decodeCssEscapes, pagePolicy, sanitizePageHtml } from './pageHtml';

const png = 'data:image/png;base64,iVBORw0KGgo=';
const body = (html: string) => {
  const out = sanitizePageHtml(html);
  return new DOMParser().parseFromString(out, 'text/html').body.innerHTML;
};

describe('sanitizePageHtml', () => {
  it('gives a whole document with the policy first in the head', () => {
    const out = sanitizePageHtml('<p>Hi</p>');
    expect(out.startsWith('<!doctype html>\n<html><head><meta charset="utf-8">')).toBe(true);
    const doc = new DOMParser().parseFromString(out, 'text/html');
    const metas = [...doc.head.querySelectorAll('meta')];
    expect(metas.map((m) => m.getAttribute('http-equiv'))).toEqual([null, 'Content-Security-Policy']);
    expect(metas[1].getAttribute('content')).toBe(pagePolicy);
  });

  it.each([
    ['a script', '<p>a</p><script>alert(1)</script>', '<p>a</p>'],
    ['an event handler', '<p onclick="alert(1)" class="x">a</p>', '<p class="x">a</p>'],
    ['a picture from the internet', '<img src="https://example.com/a.png" alt="A">', '<img alt="A">'],
    ['a picture as a PNG data URL', `<img src="${png}">`, `<img src="${png}">`],
    ['an SVG data URL', '<img src="data:image/svg+xml,<svg onload=alert(1)>">', '<img>'],
    ['a link out', '<a href="https://example.com" target="_blank">out</a>', '<a>out</a>'],
    ['a fragment link', '<a href="#part2">on</a>', '<a href="#part2">on</a>'],
    ['a script link', '<a href="javascript:alert(1)">x</a>', '<a>x</a>'],
    ['a form', '<form action="https://x"><input name="q"><button>Go</button></form><p>b</p>', '<p>b</p>'],
    ['an inline frame', '<iframe srcdoc="<script>x</script>"></iframe>ok', 'ok'],
    [
      'svg use, animate and foreignObject',
      '<svg><use href="#a"/><animate attributeName="href" to="javascript:x"/><foreignObject><p>x</p></foreignObject><circle r="4" fill="url(#g)"/></svg>',
      '<svg><circle r="4" fill="url(#g)"></circle></svg>',
    ],
    [
      'a presentation attribute that fetches',
      '<svg><rect fill="url(/a.svg#p)" stroke="red"/></svg>',
      '<svg><rect stroke="red"></rect></svg>',
    ],
    ['a value naming an address', '<div title="see https://x" lang="https://x">t</div>', '<div>t</div>'],
    [
      'an xlink address',
      '<svg><a xlink:href="javascript:alert(1)"><text>x</text></a></svg>',
      '<svg><a><text>x</text></a></svg>',
    ],
    ['a base element', '<base href="https://example.com/">t', 't'],
    ['an object and embed', '<object data="https://x/a.swf"></object><embed src="https://x/b">t', 't'],
    ['a spaced-out scheme', '<div data-x="java&#9;script:alert(1)">t</div>', '<div>t</div>'],
  ])('removes %s', (_what, html, expected) => {
    expect(body(html)).toBe(expected);
  });

  it('drops a meta refresh and a linked sheet from the head', () => {
    const out = sanitizePageHtml(
      '<head><meta http-equiv="refresh" content="0;url=https://x"><link rel="stylesheet" href="https://x/a.css"></head><p>t</p>',
    );
    expect(out).not.toMatch(/refresh|stylesheet|https:\/\/x/);
  });

  it('cleans style attributes and style elements', () => {
    const out = sanitizePageHtml(
      `<style>@import url(https://x/a.css); body { background: url("https://x/b.png"); color: red } .k { background: url(${png}) }</style><p style="background-image: u\\72l(https://x/c.png); width: expression(alert(1))">t</p>`,
    );
    expect(out).not.toMatch(/https:|@import|expression/);
    expect(out).toContain('background: none; color: red');
    expect(out).toContain(`url(${png})`);
    expect(out).toContain('width: x(alert(1))');
  });

  it('is a fixed point: its own output comes back unchanged', () => {
    const once = sanitizePageHtml('<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg><p>a</p>');
    expect(sanitizePageHtml(once)).toBe(once);
    expect(once).not.toMatch(/<img/);
  });

  it('keeps inline svg and text', () => {
    expect(body('<h1>Plan</h1><svg viewBox="0 0 10 10"><circle cx="5" cy="5" r="4"></circle></svg>')).toBe(
      '<h1>Plan</h1><svg viewBox="0 0 10 10"><circle cx="5" cy="5" r="4"></circle></svg>',
    );
  });
});

describe('the style rule', () => {
  it.each([
    ['escapes decoded before judging', 'background:\\75 rl(https://x)', 'background:none'],
    ['an escaped import', '@\\69mport "https://x/a.css"; p{}', ' p{}'],
    ['a join made by a removal', 'background: ur@import x;l(https://x/a)', 'background: none'],
    [
      'image-set',
      'background: -webkit-image-set("https://x/a.png" 1x)',
      'background: -webkit-x("https://x/a.png" 1x)',
    ],
    ['a fragment reference', 'fill: url(#grad)', 'fill: url(#grad)'],
    ['moz binding and behaviour', '-moz-binding: url(x.xml); behavior: url(a.htc)', 'x: none; x: none'],
    ['a decoded quote re-escaped', 'content: "\\22 "', 'content: "\\22 "'],
    [
      'the placeholder of a kept reference',
      'background: \ue100https://x/a.png)',
      'background: \ufffdhttps://x/a.png)',
    ],
    ['a tag opener', 'p{}</style><script>', 'p{}\\3c /style>\\3c script>'],
  ])('%s', (_what, css, expected) => {
    expect(cleanStyle(css)).toBe(expected);
  });

  it('turns invalid code points into U+FFFD', () => {
    expect(decodeCssEscapes('a\\0 b\\110000 c\\d800 d')).toBe('a\ufffdb\ufffdc\ufffdd');
  });
});
