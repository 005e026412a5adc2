import { createContext, useContext, type ComponentProps, type ReactNode } from 'react';
import { cn } from './cn';

export type PageLevel = 'page' | 'section';

/** Whether headers render as a page's heading or as a section's. */
export const PageLevelContext = createContext<PageLevel>('page');

export const groupGapClass = 'mt-(--gap-group)';

export interface PageHeaderProps {
  title: ReactNode;
  meta?: ReactNode;
  sub?: ReactNode;
  crumb?: ReactNode;
  actions?: ReactNode;
  className?: string;
}

export function PageHeader({ title, meta, sub, crumb, actions, className }: PageHeaderProps) {
  const level = useContext(PageLevelContext);
  const detail = meta ?? sub;
  if (level === 'section')
    return (
      <div
        data-slot="page-header"
        data-level="section"
        className={cn('flex min-h-8 flex-wrap items-center gap-x-3 gap-y-1', className)}
      >
        <h2 className="type-section text-ink">{title}</h2>
        {detail ? <span className="num text-sm text-ink-3">{detail}</span> : null}
        {actions ? <div className="ms-auto flex items-center gap-2">{actions}</div> : null}
      </div>
    );
  return (
    <header
      data-slot="page-header"
      data-level="page"
      className={cn('mb-(--gap-group) flex flex-wrap items-end gap-x-4 gap-y-1', className)}
    >
      <div className="flex min-w-0 flex-col">
        {crumb ? <div className="text-sm text-ink-3">{crumb}</div> : null}
        <h1 className="type-title text-ink">{title}</h1>
        {detail ? <div className="num text-sm text-ink-3">{detail}</div> : null}
      </div>
      {actions ? <div className="ms-auto flex flex-wrap items-center gap-2">{actions}</div> : null}
    </header>
  );
}

/** The page's grid: one column, twelve from 64 rem. */
export function PageGrid({ className, ...props }: ComponentProps<'div'>) {
  return (
    <div
      data-slot="page-grid"
      className={cn('grid grid-cols-1 gap-(--gap-card) lg:grid-cols-12', className)}
      {...props}
    />
  );
}

export interface EmptyStateProps {
  title?: ReactNode;
  body?: ReactNode;
  action?: ReactNode;
  align?: 'left' | 'center';
  size?: 'default' | 'sm';
  layout?: 'stack' | 'split';
  className?: string;
  children?: ReactNode;
}

/** What a list or a page shows when it has nothing yet. */
export function EmptyState({
  title,
  body,
  action,
  align = 'left',
  size = 'default',
  layout = 'stack',
  className,
  children,
}: EmptyStateProps) {
  const centred = align === 'center';
  const split = layout === 'split';
  return (
    <div
      data-slot="empty-state"
      data-size={size}
      data-layout={layout}
      className={cn(
        'flex px-[var(--card-pad,1.25rem)] py-10',
        split ? 'flex-row flex-wrap items-center gap-x-6 gap-y-3' : 'flex-col gap-3',
        centred && 'items-center justify-center text-center',
        className,
      )}
    >
      {title || body ? (
        <div className={cn('flex flex-col gap-1', centred && 'items-center')}>
          {title ? <div className="type-body text-ink">{title}</div> : null}
          {body ? <div className="max-w-[68ch] text-md text-ink-2">{body}</div> : null}
        </div>
      ) : (
        <div className="type-body text-ink">{children}</div>
      )}
      {action ? <div className={cn(split && 'ms-auto')}>{action}</div> : null}
    </div>
  );
}
