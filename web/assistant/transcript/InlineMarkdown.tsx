// Model text drawn as React elements: lists, bold, code, source badges and checked in-app links.
import { Fragment, type ReactNode } from 'react';
import type { Mark } from './citations';
import { safeAppLink } from './links';
import { inlinePieces, insertMarks, markdownBlocks, type Inline } from './markdown';

export interface InlineMarkdownProps {
  text: string;
  marks?: readonly Mark[];
  /** Called with the checked, canonical in-app path; without it links show as their labels. */
  onLink?: (path: string) => void;
}

function pieces(list: Inline[], labels: Map<number, string>, onLink?: (path: string) => void): ReactNode[] {
  return list.map((p, i) => {
    switch (p.type) {
      case 'text':
        return <Fragment key={i}>{p.text}</Fragment>;
      case 'bold':
        return <strong key={i}>{pieces(p.children, labels, onLink)}</strong>;
      case 'code':
        return (
          <code key={i} className="rounded bg-muted px-1 py-0.5 font-mono text-[0.9em]">
            {p.text}
          </code>
        );
      case 'link': {
        const target = p.image || !onLink ? null : safeAppLink(p.target);
        if (!target) return <Fragment key={i}>{p.label}</Fragment>;
        return (
          <button
            key={i}
            type="button"
            data-app-link={target}
            className="cursor-pointer text-primary underline underline-offset-2 hover:no-underline"
            onClick={() => onLink!(target)}
          >
            {p.label}
          </button>
        );
      }
      case 'mark': {
        const label = labels.get(p.n);
        const name = label ? `Source ${p.n}: ${label}` : `Source ${p.n}`;
        return (
          <sup
            key={i}
            aria-label={name}
            title={name}
            data-source={p.n}
            className="mx-0.5 inline-flex min-w-4 items-center justify-center rounded-full bg-muted px-1 text-[0.65rem] leading-4 font-medium text-muted-foreground"
          >
            {p.n}
          </sup>
        );
      }
    }
  });
}

export function InlineMarkdown({ text, marks, onLink }: InlineMarkdownProps) {
  const labels = new Map((marks ?? []).map((m) => [m.n, m.label]));
  const blocks = markdownBlocks(marks?.length ? insertMarks(text, marks) : text);
  const inline = (t: string) => pieces(inlinePieces(t), labels, onLink);
  return (
    <div className="space-y-2 leading-relaxed">
      {blocks.map((b, i) => {
        switch (b.type) {
          case 'paragraph':
            return (
              <p key={i}>
                {b.lines.map((l, k) => (
                  <Fragment key={k}>
                    {k > 0 && <br />}
                    {inline(l)}
                  </Fragment>
                ))}
              </p>
            );
          case 'bullets':
          case 'numbers': {
            const List = b.type === 'bullets' ? 'ul' : 'ol';
            return (
              <List key={i} className={b.type === 'bullets' ? 'list-disc pl-5' : 'list-decimal pl-5'}>
                {b.items.map((item, k) => (
                  <li key={k}>{inline(item)}</li>
                ))}
              </List>
            );
          }
          case 'code':
            return <CodeBlock key={i} language={b.language} text={b.text} />;
          case 'table':
            return (
              <div key={i} className="overflow-x-auto">
                <table className="w-full border-collapse text-sm">
                  <thead>
                    <tr>
                      {b.rows[0].map((c, k) => (
                        <th key={k} className="border-b border-border px-2 py-1 text-left font-semibold">
                          {inline(c)}
                        </th>
                      ))}
                    </tr>
                  </thead>
                  <tbody>
                    {b.rows.slice(1).map((r, k) => (
                      <tr key={k}>
                        {r.map((c, j) => (
                          <td key={j} className="border-b border-border/60 px-2 py-1 align-top">
                            {inline(c)}
                          </td>
                        ))}
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            );
        }
      })}
    </div>
  );
}

/** A preformatted code block, its language as caption. */
export function CodeBlock({ language, text }: { language: string; text: string }) {
  return (
    <figure className="overflow-hidden rounded-md border border-border bg-muted/50">
      {language && (
        <figcaption className="border-b border-border px-3 py-1 font-mono text-xs text-muted-foreground">
          {language}
        </figcaption>
      )}
      <pre className="overflow-x-auto p-3 text-[0.85em]">
        <code className="font-mono">{text}</code>
      </pre>
    </figure>
  );
}
