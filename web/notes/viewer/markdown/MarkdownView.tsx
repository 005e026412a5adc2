// The one renderer of a note's Markdown, used wherever a note is shown.
import { Fragment, type ReactNode } from 'react';
import { parseMarkdown, type Block, type ListItem } from './blocks';
import { renderInline, type InlineContext, type LinkMap } from './inline';

export interface MarkdownViewProps {
  content: string;
  /** The note's wiki links: the text inside the brackets → the path it resolves to, or null. */
  links?: LinkMap;
  onOpen?: (path: string) => void;
  className?: string;
}

const headingClass = [
  'type-title',
  'type-section',
  'type-body-strong',
  'type-body-strong',
  'type-body-strong',
  'type-body-strong',
];

function ListView({
  items,
  ordered,
  ctx,
  keyBase,
}: {
  items: ListItem[];
  ordered: boolean;
  ctx: InlineContext;
  keyBase: string;
}) {
  const Tag = ordered ? 'ol' : 'ul';
  return (
    <Tag className={ordered ? 'ms-5 list-decimal' : 'ms-5 list-disc'}>
      {items.map((item, i) => (
        <li key={i} className={item.checked !== null ? 'list-none -ms-5' : undefined}>
          {item.checked !== null ? (
            <input type="checkbox" checked={item.checked} disabled readOnly className="me-2 align-middle" />
          ) : null}
          {renderInline(item.text, ctx, `${keyBase}-${i}`)}
          {item.children.length ? (
            <ListView
              items={item.children}
              ordered={item.children[0].ordered}
              ctx={ctx}
              keyBase={`${keyBase}-${i}`}
            />
          ) : null}
        </li>
      ))}
    </Tag>
  );
}

function renderBlock(block: Block, ctx: InlineContext, key: string): ReactNode {
  switch (block.type) {
    case 'code':
      return (
        <pre
          key={key}
          className="overflow-x-auto rounded-lg bg-surface-2 p-3 text-sm"
          data-lang={block.lang || undefined}
        >
          <code>{block.text}</code>
        </pre>
      );
    case 'heading': {
      const H = `h${block.level}` as 'h1';
      return (
        <H key={key} className={headingClass[block.level - 1]}>
          {renderInline(block.text, ctx, key)}
        </H>
      );
    }
    case 'rule':
      return <hr key={key} className="border-line" />;
    case 'table':
      return (
        <div key={key} className="overflow-x-auto">
          <table className="text-sm">
            <thead>
              <tr>
                {block.header.map((c, i) => (
                  <th key={i} className="border-b border-line px-2 py-1 text-left">
                    {renderInline(c, ctx, `${key}-h${i}`)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row, r) => (
                <tr key={r}>
                  {row.map((c, i) => (
                    <td key={i} className="border-b border-line px-2 py-1">
                      {renderInline(c, ctx, `${key}-${r}-${i}`)}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case 'quote':
      return block.callout ? (
        <aside
          key={key}
          role="note"
          data-callout={block.callout.kind}
          className="rounded-lg border border-line p-3"
        >
          <p className="font-semibold">{renderInline(block.callout.title, ctx, `${key}-t`)}</p>
          {block.blocks.map((b, i) => renderBlock(b, ctx, `${key}-${i}`))}
        </aside>
      ) : (
        <blockquote key={key} className="border-s-2 border-line ps-3 text-ink-2">
          {block.blocks.map((b, i) => renderBlock(b, ctx, `${key}-${i}`))}
        </blockquote>
      );
    case 'list':
      return <ListView key={key} items={block.items} ordered={block.ordered} ctx={ctx} keyBase={key} />;
    case 'paragraph':
      return (
        <p key={key}>
          {block.lines.map((line, i) => (
            <Fragment key={i}>
              {i > 0 ? <br /> : null}
              {renderInline(line, ctx, `${key}-${i}`)}
            </Fragment>
          ))}
        </p>
      );
  }
}

export function MarkdownView({ content, links, onOpen, className }: MarkdownViewProps) {
  const ctx: InlineContext = { links, onOpen };
  return (
    <div
      className={['markdown flex flex-col gap-3 text-md text-ink select-text', className]
        .filter(Boolean)
        .join(' ')}
    >
      {parseMarkdown(content).map((b, i) => renderBlock(b, ctx, `b${i}`))}
    </div>
  );
}
