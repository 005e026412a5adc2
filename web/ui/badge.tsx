import type { ComponentProps, ReactNode } from 'react';
import { cva, type VariantProps } from 'class-variance-authority';
import { cn } from './cn';
import { statusLabels, type AiRule, type AssessmentStatus } from './status';

const quiet = 'bg-hover text-ink-2';

export const badgeVariants = cva(
  'inline-flex h-5 shrink-0 items-center gap-1 rounded-xs px-[7px] type-chip whitespace-nowrap [&_svg]:hidden',
  {
    variants: {
      variant: {
        action: 'bg-tint text-link',
        default: 'bg-tint text-link',
        good: 'bg-good-tint text-good',
        warn: 'bg-warn-tint text-warn',
        destructive: 'bg-warn-tint text-warn',
        urgent: 'bg-urgent-tint text-urgent',
        neutral: quiet,
        soon: quiet,
        info: quiet,
        secondary: quiet,
        outline: quiet,
        rule: 'bg-hover text-ink',
        count: 'h-auto bg-transparent p-0 type-label text-ink-3',
        ghost: 'bg-transparent text-ink-2 hover:bg-hover',
        link: 'bg-transparent p-0 text-link hover:underline',
      },
    },
    defaultVariants: { variant: 'neutral' },
  },
);

export type BadgeVariant = NonNullable<VariantProps<typeof badgeVariants>['variant']>;

export interface BadgeProps extends ComponentProps<'span'> {
  variant?: BadgeVariant;
}

export function Badge({ variant = 'neutral', className, ...props }: BadgeProps) {
  return (
    <span
      data-slot="badge"
      data-variant={variant}
      className={cn(badgeVariants({ variant }), className)}
      {...props}
    />
  );
}

export interface ChipProps extends ComponentProps<'span'> {
  tone?: BadgeVariant;
}

/** A badge named by its tone. */
export function Chip({ tone = 'neutral', ...props }: ChipProps) {
  return <Badge variant={tone} {...props} />;
}

export interface FilterChipProps extends Omit<ComponentProps<'button'>, 'onClick'> {
  on: boolean;
  onClick?: () => void;
}

/** A chip that turns a filter on and off. */
export function FilterChip({ on, onClick, className, ...props }: FilterChipProps) {
  return (
    <button
      type="button"
      aria-pressed={on}
      data-slot="filter-chip"
      data-on={on ? '' : undefined}
      onClick={onClick}
      className={cn(
        'inline-flex h-[30px] items-center gap-1.5 rounded-md border border-line-2 bg-surface px-[11px] text-sm font-semibold whitespace-nowrap transition-colors',
        on ? 'bg-hover text-ink' : 'text-ink-2 hover:bg-hover',
        className,
      )}
      {...props}
    />
  );
}

/** A labelled group of chips that wraps onto more lines. */
export function ChipGroup({ label, className, ...props }: ComponentProps<'div'> & { label: string }) {
  return (
    <div
      role="group"
      aria-label={label}
      data-slot="chip-group"
      className={cn('flex flex-wrap gap-1.5', className)}
      {...props}
    />
  );
}

/** An assessment's status, or "Overdue" when it is late and not yet handed in. */
export function StatusChip({
  status,
  overdue = false,
  className,
}: {
  status: AssessmentStatus;
  overdue?: boolean;
  className?: string;
}) {
  if (overdue && (status === 'todo' || status === 'doing'))
    return (
      <Chip tone="urgent" className={className}>
        Overdue
      </Chip>
    );
  return (
    <Chip tone="neutral" className={className}>
      {statusLabels[status]}
    </Chip>
  );
}

const ruleTexts: Record<AiRule, { text: string; className: string }> = {
  'not-allowed': { text: 'No AI', className: 'text-ink' },
  limited: { text: 'Limited AI', className: 'text-ink-2' },
  'allowed-acknowledge': { text: 'AI, acknowledge it', className: 'text-ink-2' },
  allowed: { text: 'AI allowed', className: 'text-ink-2' },
  unknown: { text: 'Check outline', className: 'text-ink-3' },
};

/** An assessment's AI-use rule as a few words of text. */
export function AiRuleText({ rule, className }: { rule: AiRule; className?: string }): ReactNode {
  const r = ruleTexts[rule] ?? ruleTexts.unknown;
  return (
    <span data-slot="ai-rule" data-rule={rule} className={cn(r.className, className)}>
      {r.text}
    </span>
  );
}

const ruleChips: Partial<Record<AiRule, { text: string; tone: BadgeVariant }>> = {
  'not-allowed': { text: 'No AI', tone: 'rule' },
  limited: { text: 'Limited AI', tone: 'warn' },
  'allowed-acknowledge': { text: 'Allowed, acknowledge', tone: 'action' },
  allowed: { text: 'Allowed', tone: 'action' },
};

/** An assessment's AI-use rule as a chip. */
export function AiRuleChip({ rule, className }: { rule: AiRule | string; className?: string }) {
  const r = ruleChips[rule as AiRule] ?? { text: 'Check outline', tone: 'neutral' as const };
  return (
    <Chip tone={r.tone} data-rule={rule} className={className}>
      {r.text}
    </Chip>
  );
}
