import type { ComponentProps, ReactNode } from 'react';
import { cva } from 'class-variance-authority';
import { cn } from './cn';
import { Label } from './field';

export type CardTier = 'hero' | 'feature' | 'standard' | 'quiet' | 'well';
export type CardSize = 'default' | 'sm';

// --card-pad is the card's spacing: its gap, its vertical padding and its content's side padding.
export const cardVariants = cva(
  'group/card flex flex-col gap-(--card-pad) overflow-hidden py-(--card-pad) text-base text-ink has-data-[slot=card-footer]:pb-0 has-[>img:first-child]:pt-0',
  {
    variants: {
      tier: {
        hero: 'rounded-lg bg-surface shadow-card [--card-pad:var(--pad-hero)] [--page:var(--surface)]',
        feature: 'rounded-lg bg-surface shadow-card [--card-pad:var(--pad-hero)] [--page:var(--surface)]',
        standard: 'rounded-lg bg-surface shadow-card [--card-pad:var(--pad-card)] [--page:var(--surface)]',
        quiet: '[--card-pad:0px]',
        well: 'rounded-lg bg-surface-2 [--card-pad:var(--pad-card)] [--page:var(--surface-2)]',
      },
      size: { default: '', sm: '' },
    },
    compoundVariants: [
      {
        tier: ['hero', 'feature', 'standard', 'well'],
        size: 'sm',
        className: '[--card-pad:var(--pad-card-sm)]',
      },
    ],
    defaultVariants: { tier: 'standard', size: 'default' },
  },
);

export interface CardProps extends ComponentProps<'div'> {
  tier?: CardTier;
  size?: CardSize;
}

export function Card({ tier = 'standard', size = 'default', className, ...props }: CardProps) {
  return (
    <div
      data-slot="card"
      data-tier={tier === 'feature' ? 'hero' : tier}
      data-size={size}
      className={cn(cardVariants({ tier, size }), className)}
      {...props}
    />
  );
}

export function CardContent({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="card-content" className={cn('px-(--card-pad)', className)} {...props} />;
}

export function CardFooter({ className, ...props }: ComponentProps<'div'>) {
  return (
    <div data-slot="card-footer" className={cn('flex items-center px-(--card-pad)', className)} {...props} />
  );
}

export type SectionSpan = 3 | 4 | 5 | 6 | 7 | 8 | 12;

// Spans of the page grid, written out so the style sheet has every class.
const spanClass: Record<SectionSpan, string> = {
  3: 'col-span-1 lg:col-span-3',
  4: 'lg:col-span-4',
  5: 'lg:col-span-5',
  6: 'lg:col-span-6',
  7: 'lg:col-span-7',
  8: 'lg:col-span-8',
  12: 'lg:col-span-12',
};

const sidePad = (tier: CardTier) =>
  tier === 'hero' || tier === 'feature' ? 'px-(--pad-hero)' : tier === 'quiet' ? 'px-0' : 'px-(--pad-card)';

export interface SectionProps extends Omit<ComponentProps<'section'>, 'title'> {
  title?: ReactNode;
  meta?: ReactNode;
  action?: ReactNode;
  footer?: ReactNode;
  span?: SectionSpan;
  flush?: boolean;
  tier?: CardTier;
}

/** A titled card on the page grid. */
export function Section({
  title,
  meta,
  action,
  footer,
  span = 12,
  flush = false,
  tier = 'standard',
  className,
  children,
  ...props
}: SectionProps) {
  const quiet = tier === 'quiet';
  const head = !!(title || meta || action);
  const body =
    quiet || flush ? '' : tier === 'hero' || tier === 'feature' ? 'p-(--pad-hero)' : 'p-(--pad-card)';
  return (
    <section
      data-slot="section"
      data-tier={tier === 'feature' ? 'hero' : tier}
      className={cn(cardVariants({ tier }), 'gap-0 py-0', spanClass[span], className)}
      {...props}
    >
      {head ? (
        <div
          data-slot="section-head"
          className={cn(
            'flex flex-wrap items-center gap-x-3 gap-y-1',
            quiet ? 'min-h-8' : 'min-h-[52px]',
            sidePad(tier),
          )}
        >
          {quiet ? <Label as="h2">{title}</Label> : <h2 className="type-section text-ink">{title}</h2>}
          {meta ? <span className="num text-sm text-ink-3">{meta}</span> : null}
          {action ? <div className="ms-auto flex items-center gap-2">{action}</div> : null}
        </div>
      ) : null}
      <div data-slot="section-body" className={cn(head && !quiet && 'border-t border-line', body)}>
        {children}
      </div>
      {footer ? (
        <div
          data-slot="section-footer"
          className={cn(
            'flex min-h-11 items-center gap-3 border-t border-line text-sm text-ink-3',
            sidePad(tier),
          )}
        >
          {footer}
        </div>
      ) : null}
    </section>
  );
}

export interface PanelProps extends ComponentProps<'section'> {
  label?: ReactNode;
  action?: ReactNode;
  bodyClassName?: string;
}

/** A small card with a quiet label and a tight body. */
export function Panel({ label, action, bodyClassName, className, children, ...props }: PanelProps) {
  return (
    <section
      data-slot="panel"
      className={cn('flex flex-col gap-2.5 rounded-lg bg-surface px-[18px] py-4 shadow-card', className)}
      {...props}
    >
      {label || action ? (
        <div data-slot="panel-head" className="flex min-h-7 items-center gap-2">
          <h3 className="type-control text-ink-2">{label}</h3>
          {action ? <div className="ms-auto flex items-center gap-1">{action}</div> : null}
        </div>
      ) : null}
      <div data-slot="panel-body" className={cn('flex flex-col gap-2.5', bodyClassName)}>
        {children}
      </div>
    </section>
  );
}
