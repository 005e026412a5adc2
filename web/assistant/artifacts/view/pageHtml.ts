// The HTML of a page artifact made into a document that can run nothing and fetch nothing. The
// model wrote it, so it is outside input: every element, attribute and style is read as hostile.
// The rules follow the preview filter's: whole elements that run, embed or fetch go, every URL
// attribute goes, and style text is decoded before it is judged so escapes hide nothing.

export const pagePolicy = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:";

const droppedElements = new Set([
  'script',
  'noscript',
  'template',
  'iframe',
  'frame',
  'frameset',
  'object',
  'embed',
  'applet',
  'portal',
  'form',
  'input',
  'button',
  'select',
  'option',
  'textarea',
  'link',
  'meta',
  'base',
  'audio',
  'video',
  'source',
  'track',
  'foreignobject',
  'animate',
  'set',
  'animatemotion',
  'animatetransform',
  'use',
  // Raw-text elements are plain markup again when their text is read back inside svg or math.
  'noembed',
  'noframes',
  'xmp',
  'plaintext',
  'param',
  'keygen',
]);
const droppedAttributes = new Set(['srcdoc', 'formaction', 'http-equiv', 'target', 'is', 'classid', 'data']);
const urlAttributes = new Set([
  'href',
  'src',
  'xlink:href',
  'action',
  'srcset',
  'background',
  'poster',
  'ping',
  'lowsrc',
  'dynsrc',
  'cite',
  'longdesc',
  'usemap',
  'manifest',
  'codebase',
  'archive',
]);
const textAttributes = /^(?:alt|title|lang|dir|class|id|role|aria-.*|data-.*)$/;

const imageData = /^data:image\/(?:png|jpeg|gif|webp)[;,]/i;
const fetchingFunction = /(?:image-set|cross-fade|image|url|src)\(/gi;
const safeReference = /^\s*['"]?\s*(?:#|data:image\/(?:png|jpeg|gif|webp)[;,])/i;

const isCssSpace = (c: string) => c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f';

/** CSS escapes decoded; characters that could close a string or a tag are escaped again. */
export function decodeCssEscapes(css: string): string {
  let out = '';
  for (let i = 0; i < css.length; i++) {
    if (css[i] !== '\\') {
      out += css[i];
      continue;
    }
    let cp: number;
    const hex = /^[0-9a-fA-F]{1,6}/.exec(css.slice(i + 1, i + 7));
    if (hex) {
      cp = parseInt(hex[0], 16);
      i += hex[0].length;
      if (css[i + 1] === '\r' && css[i + 2] === '\n') i += 2;
      else if (i + 1 < css.length && isCssSpace(css[i + 1])) i++;
      if (cp === 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = 0xfffd;
    } else if (i + 1 < css.length) {
      cp = css.codePointAt(i + 1)!;
      i += cp > 0xffff ? 2 : 1;
    } else break;
    const c = String.fromCodePoint(cp);
    out += /[\s<>"'\\\u0000-\u001f\u007f-\u009f]/.test(c) ? `\\${cp.toString(16)} ` : c;
  }
  return out;
}

// Stands for the "url(" of a kept reference while any other "url(" left over is disarmed.
const keptUrl = '\uE100';

function cssRound(css: string): string {
  return css
    .replace(/@import\b[^;]*(?:;|$)/gi, '')
    .replace(/expression\(/gi, 'x(')
    .replace(/-moz-binding/gi, 'x')
    .replace(/behavior\s*:/gi, 'x:')
    .replace(/(?:image-set|cross-fade|image|src)\(/gi, 'x(')
    .replace(/url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*))\s*\)/gi, (whole, a, b, c) => {
      const value = String(a ?? b ?? c ?? '').trim();
      return value.startsWith('#') || imageData.test(value) ? keptUrl + whole.slice(4) : 'none';
    })
    .replace(/url\(/gi, 'x(')
    .replaceAll(keptUrl, 'url(');
}

/** Style text that fetches nothing and runs nothing. */
export function cleanStyle(css: string): string {
  let out = decodeCssEscapes(css).replaceAll(keptUrl, '\ufffd');
  // A removal can join the text around it into a new match, so the rules run until nothing changes.
  for (let round = 0; round < 8; round++) {
    const next = cssRound(out);
    if (next === out) break;
    out = next;
  }
  return out.replace(/</g, '\\3c ');
}

const compact = (v: string) => v.replace(/[\s\u0000-\u0020\u007f-\u009f]/g, '').toLowerCase();

function namesElsewhere(value: string): boolean {
  for (const v of [value, decodeCssEscapes(value)]) {
    const c = compact(v);
    if (['http:', 'https:', 'file:', 'javascript:', 'vbscript:', '//', '\\\\'].some((n) => c.includes(n)))
      return true;
    for (const m of c.matchAll(/data:/g)) if (!imageData.test(c.slice(m.index))) return true;
  }
  return false;
}

function fetchesInValue(value: string): boolean {
  const decoded = decodeCssEscapes(value);
  for (const m of decoded.matchAll(fetchingFunction))
    if (!safeReference.test(decoded.slice(m.index + m[0].length))) return true;
  return false;
}

function cleanElement(el: Element) {
  for (const attr of Array.from(el.attributes)) {
    const name = attr.name.toLowerCase();
    const value = attr.value;
    let keep: boolean;
    if (name.startsWith('on') || droppedAttributes.has(name) || name.startsWith('xmlns')) keep = false;
    else if (name === 'style') {
      el.setAttribute(attr.name, cleanStyle(value));
      continue;
    } else if (urlAttributes.has(name))
      keep =
        (name === 'src' && imageData.test(value.trim()) && !/[\s"'<>]/.test(value.trim())) ||
        (name === 'href' && value.trim().startsWith('#') && !namesElsewhere(value));
    else if (name.includes(':')) keep = false;
    else keep = !namesElsewhere(value) && (textAttributes.test(name) || !fetchesInValue(value));
    if (!keep) el.removeAttribute(attr.name);
  }
}

function sanitizeOnce(text: string): string | null {
  if (typeof DOMParser === 'undefined') return null;
  const doc = new DOMParser().parseFromString(text, 'text/html');
  for (const el of Array.from(doc.querySelectorAll('*')))
    if (droppedElements.has(el.localName.toLowerCase())) el.remove();
  for (const el of Array.from(doc.querySelectorAll('*'))) {
    cleanElement(el);
    if (el.localName.toLowerCase() === 'style') el.textContent = cleanStyle(el.textContent ?? '');
  }
  const head = doc.head ?? doc.documentElement.insertBefore(doc.createElement('head'), doc.body);
  const charset = doc.createElement('meta');
  charset.setAttribute('charset', 'utf-8');
  const policy = doc.createElement('meta');
  policy.setAttribute('http-equiv', 'Content-Security-Policy');
  policy.setAttribute('content', pagePolicy);
  head.prepend(charset, policy);
  return `<!doctype html>\n${doc.documentElement.outerHTML}`;
}

const emptyPage = () =>
  `<!doctype html>\n<html><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="${pagePolicy}"></head><body></body></html>`;

/**
 * A complete HTML document of the page. The result is cleaned again until a further round changes
 * nothing: markup that parses differently the second time (inside svg or math) is caught there.
 */
export function sanitizePageHtml(text: string): string {
  let out = sanitizeOnce(text);
  if (out === null) return '';
  for (let round = 0; round < 3; round++) {
    const again = sanitizeOnce(out);
    if (again === out) return out;
    out = again!;
  }
  return emptyPage();
}
