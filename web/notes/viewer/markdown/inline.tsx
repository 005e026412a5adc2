// The inline forms of a note: wiki links and embeds, web links, bold, code, emphasis and tags.
import type { ReactNode } from 'react';

export type LinkMap = ReadonlyMap<string, string | null>;

export interface InlineContext {
  links?: LinkMap;
  onOpen?: (path: string) => void;
}

/** What a wiki link shows: its alias, else the last path segment before any "#", without ".md". */
export function wikiLinkLabel(raw: string): string {
  const bar = raw.indexOf('|');
  if (bar >= 0 && raw.slice(bar + 1).trim()) return raw.slice(bar + 1).trim();
  const target = raw.split('|')[0].split('#')[0].trim();
  const last = target.split(/[/\\]/).pop() ?? '';
  return last.replace(/\.md$/i, '') || target;
}

const notBefore = String.raw`(?<![\p{L}\p{N}_/&#])`;
const pattern = new RegExp(
  [
    String.raw`(?<code>` +
      '`' +
      String.raw`+)(?<codeText>[^` +
      '`' +
      String.raw`]|[^` +
      '`' +
      String.raw`][\s\S]*?[^` +
      '`' +
      String.raw`])\k<code>(?!` +
      '`' +
      ')',
    String.raw`(?<embed>!?)\[\[(?<wiki>[^\]\n]+)\]\]`,
    String.raw`\[(?<linkText>[^\]\n]*)\]\((?<href>[^)\s]+)(?:\s+"[^"]*")?\)`,
    String.raw`\*\*(?<bold>(?!\s)[^\n]+?(?<!\s))\*\*`,
    String.raw`(?<![\p{L}\p{N}*])\*(?<em>(?![\s*])[^*\n]+?(?<![\s*]))\*(?![\p{L}\p{N}*])`,
    String.raw`${notBefore}#(?<tag>[\p{L}\p{N}_][\p{L}\p{N}_/-]*)`,
  ].join('|'),
  'gu',
);

const isWebAddress = (href: string) => /^https?:\/\/[^\s/]/i.test(href);

export function renderInline(text: string, ctx: InlineContext, keyBase = 'i'): ReactNode[] {
  const out: ReactNode[] = [];
  let last = 0;
  let n = 0;
  for (const m of text.matchAll(pattern)) {
    const g = m.groups!;
    if (m.index > last) out.push(text.slice(last, m.index));
    last = m.index + m[0].length;
    const key = `${keyBase}-${n++}`;
    if (g.code !== undefined) {
      out.push(<code key={key}>{g.codeText}</code>);
    } else if (g.wiki !== undefined) {
      const label = wikiLinkLabel(g.wiki);
      const embed = g.embed === '!';
      const target = ctx.links?.get(g.wiki) ?? null;
      const shown = embed ? `↳ ${label}` : label;
      out.push(
        target === null ? (
          <span key={key} title="Not in your notes yet" className="md-wikilink-missing text-ink-3">
            {label}
          </span>
        ) : ctx.onOpen ? (
          <button
            key={key}
            type="button"
            data-wikilink={g.wiki}
            className="md-wikilink text-link underline-offset-2 hover:underline"
            onClick={() => ctx.onOpen?.(target)}
          >
            {shown}
          </button>
        ) : (
          <span key={key}>{shown}</span>
        ),
      );
    } else if (g.href !== undefined) {
      const inner = renderInline(g.linkText, ctx, key);
      out.push(
        isWebAddress(g.href) ? (
          <a key={key} href={g.href} target="_blank" rel="noreferrer noopener" referrerPolicy="no-referrer">
            {inner}
          </a>
        ) : (
          <span key={key}>{inner}</span>
        ),
      );
    } else if (g.bold !== undefined) {
      out.push(<strong key={key}>{renderInline(g.bold, ctx, key)}</strong>);
    } else if (g.em !== undefined) {
      out.push(<em key={key}>{renderInline(g.em, ctx, key)}</em>);
    } else if (g.tag !== undefined) {
      out.push(
        <span key={key} className="md-tag text-link">
          #{g.tag}
        </span>,
      );
    }
  }
  if (last < text.length) out.push(text.slice(last));
  return out;
}
