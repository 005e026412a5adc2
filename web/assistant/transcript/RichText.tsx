// Markdown, or a small safe subset of HTML rebuilt element by element from a whitelist: for
// artifacts' documents and for assessment briefs from the learning platform.
import { createElement, type ReactNode } from 'react';
import { openExternalUrl } from '../../bridge/opener';
import { InlineMarkdown } from './InlineMarkdown';

const htmlTag = /<(?:p|div|br|ul|ol|li|h[1-6]|table|strong|em|a|span|img|blockquote|pre)(?:\s[^>]*)?\/?>/i;
const dropped = new Set([
  'script',
  'style',
  'iframe',
  'object',
  'embed',
  'svg',
  'math',
  'form',
  'input',
  'button',
  'template',
  'noscript',
  'link',
  'meta',
  'head',
]);
const kept: Record<string, string> = {
  p: 'p',
  br: 'br',
  hr: 'hr',
  strong: 'strong',
  b: 'strong',
  em: 'em',
  i: 'em',
  u: 'u',
  s: 's',
  ul: 'ul',
  ol: 'ol',
  li: 'li',
  blockquote: 'blockquote',
  pre: 'pre',
  code: 'code',
  table: 'table',
  thead: 'thead',
  tbody: 'tbody',
  tr: 'tr',
  th: 'th',
  td: 'td',
};
const styles: Record<string, string> = {
  ul: 'list-disc pl-5',
  ol: 'list-decimal pl-5',
  blockquote: 'border-l-2 border-border pl-3 text-muted-foreground',
  pre: 'overflow-x-auto rounded-md bg-muted/50 p-3 font-mono text-[0.85em]',
  code: 'font-mono text-[0.9em]',
  table: 'w-full border-collapse text-sm',
  th: 'border-b border-border px-2 py-1 text-left font-semibold',
  td: 'border-b border-border/60 px-2 py-1 align-top',
};
export const maxRichNodes = 4000;
export const notHttpsNote = 'not an https link, so it does not open';
export const noAltImageText = 'Image in the Canvas brief';

export const looksLikeHtml = (text: string) => htmlTag.test(text);

function parse(text: string): Document | null {
  if (typeof DOMParser === 'undefined') return null;
  return new DOMParser().parseFromString(text, 'text/html');
}

function rebuild(root: Node): ReactNode[] {
  let visited = 0;
  let key = 0;
  const walk = (node: Node): ReactNode => {
    if (++visited > maxRichNodes) return null;
    if (node.nodeType === Node.TEXT_NODE) return node.textContent;
    if (node.nodeType !== Node.ELEMENT_NODE) return null;
    const el = node as Element;
    const tag = el.localName;
    if (dropped.has(tag)) return null;
    const children = () => Array.from(el.childNodes, walk);
    if (tag === 'img') {
      const alt = el.getAttribute('alt')?.trim();
      return alt ? `Image: ${alt}` : noAltImageText;
    }
    if (/^h[1-6]$/.test(tag)) {
      const level = Number(tag[1]) <= 3 ? 'h3' : 'h4';
      return createElement(
        level,
        { key: key++, className: level === 'h3' ? 'text-base font-semibold' : 'text-sm font-semibold' },
        ...children(),
      );
    }
    if (tag === 'a') {
      const href = el.getAttribute('href')?.trim() ?? '';
      let url: URL | null = null;
      try {
        url = new URL(href);
      } catch {
        url = null;
      }
      if (url?.protocol === 'https:') {
        const address = url.href;
        return createElement(
          'a',
          {
            key: key++,
            href: address,
            target: '_blank',
            rel: 'noopener noreferrer',
            referrerPolicy: 'no-referrer',
            className: 'text-primary underline underline-offset-2',
            onClick: (e: { preventDefault: () => void }) => {
              e.preventDefault();
              void openExternalUrl(address).catch(() => {});
            },
          },
          ...children(),
        );
      }
      const inside = children();
      return url?.protocol === 'http:'
        ? createElement('span', { key: key++ }, ...inside, ` (${notHttpsNote})`)
        : createElement('span', { key: key++ }, ...inside);
    }
    const as = kept[tag];
    if (!as) return createElement('span', { key: key++ }, ...children());
    if (as === 'br' || as === 'hr') return createElement(as, { key: key++ });
    return createElement(as, { key: key++, className: styles[as] }, ...children());
  };
  return Array.from(root.childNodes, walk);
}

/** Markdown, or whitelisted HTML; empty text shows nothing. */
export function RichText({ text }: { text: string }) {
  if (!text) return null;
  if (!looksLikeHtml(text)) return <InlineMarkdown text={text} />;
  const doc = parse(text);
  if (!doc) return null;
  return <div className="space-y-2 leading-relaxed [&_p]:my-1">{rebuild(doc.body)}</div>;
}

/** Readable text of a brief or an answer: HTML without its dropped parts, or the text trimmed. */
export function htmlToPlainText(text: string): string {
  if (!looksLikeHtml(text)) return text.trim();
  const doc = parse(text);
  if (!doc) return text.trim();
  for (const el of Array.from(doc.querySelectorAll([...dropped].join(',')))) el.remove();
  return (doc.body.textContent ?? '').replace(/\n{3,}/g, '\n\n').trim();
}
