import { cloneElement, type ReactElement } from 'react';
import { cn } from './cn';
import { supportAddress } from '../lib/product';

export { supportAddress };

/** A problem shown to the student and which action leads out of it. */
export interface Fix {
  title: string;
  body: string;
  next?: 'replace' | 'retry' | 'both';
}

function StillStuck({ className }: { className?: string }) {
  return (
    <span className={className}>
      Still stuck? Email{' '}
      <a href={`mailto:${supportAddress}`} className="text-link underline-offset-2 hover:underline">
        {supportAddress}
      </a>
      .
    </span>
  );
}

/** A connection's problem, as an alert under its row. */
export function ConnectionFix({ fix, className }: { fix: Fix; className?: string }) {
  return (
    <div role="alert" data-slot="connection-fix" className={cn('flex flex-col gap-1 text-sm', className)}>
      <div className="font-semibold text-warn">{fix.title}</div>
      <p className="text-ink-2">{fix.body}</p>
      <StillStuck className="text-ink-3" />
    </div>
  );
}

/** The same problem as one paragraph, inside a form. */
export function InlineFix({ fix, className }: { fix: Fix; className?: string }) {
  return (
    <p role="alert" data-slot="inline-fix" className={cn('text-sm text-ink-2', className)}>
      <span className="font-semibold text-warn">{fix.title}</span> {fix.body}{' '}
      <StillStuck className="text-xs text-ink-3" />
    </p>
  );
}

type ActionButton = ReactElement<{ variant?: string }>;

/** The buttons a row with a problem offers, the last one primary when asked. */
export function fixActions(
  fix: Fix,
  retry: ActionButton | null | undefined,
  replace: ActionButton,
  primary = false,
): ActionButton[] {
  const next = fix.next ?? 'replace';
  const chosen = !retry || next === 'replace' ? [replace] : next === 'retry' ? [retry] : [retry, replace];
  return chosen.map((button, i) => {
    const last = i === chosen.length - 1;
    return cloneElement(button, {
      key: button.key ?? `fix-action-${i}`,
      ...(primary && last ? { variant: 'primary' } : {}),
    });
  });
}
