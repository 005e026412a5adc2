import type { ComponentProps, ReactElement, ReactNode } from 'react';
import * as TooltipPrimitive from '@radix-ui/react-tooltip';
import { cn } from './cn';

export const TooltipProvider = TooltipPrimitive.Provider;

/** The tooltip bubble: small text in the inverse ink, 6 px from its trigger. */
export function TooltipContent({
  className,
  sideOffset = 6,
  ...props
}: ComponentProps<typeof TooltipPrimitive.Content>) {
  return (
    <TooltipPrimitive.Portal>
      <TooltipPrimitive.Content
        data-slot="tooltip-content"
        sideOffset={sideOffset}
        className={cn(
          'z-50 max-w-xs rounded-md bg-ink-1 px-2 py-1 type-small text-on-ink shadow-float',
          'data-[state=delayed-open]:animate-[pop-in_0.1s_ease-out] data-[state=instant-open]:animate-[pop-in_0.1s_ease-out] data-[state=closed]:animate-[pop-out_0.1s_ease-in_forwards]',
          className,
        )}
        {...props}
      />
    </TooltipPrimitive.Portal>
  );
}

/** Shows a tooltip above its only child. */
export function TooltipWrap({ tooltip, children }: { tooltip: ReactNode; children: ReactElement }) {
  return (
    <TooltipPrimitive.Provider delayDuration={400}>
      <TooltipPrimitive.Root>
        <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
        <TooltipContent side="top">{tooltip}</TooltipContent>
      </TooltipPrimitive.Root>
    </TooltipPrimitive.Provider>
  );
}

export interface ToggleChipProps {
  on: boolean;
  onToggle: (next: boolean) => void;
  icon?: ReactNode;
  label: ReactNode;
  tooltip?: ReactNode;
  disabled?: boolean;
  className?: string;
}

/** A small on/off switch shown as a rounded chip with an icon and a label. */
export function ToggleChip({ on, onToggle, icon, label, tooltip, disabled, className }: ToggleChipProps) {
  const chip = (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      disabled={disabled}
      data-slot="toggle-chip"
      data-on={on ? '' : undefined}
      onClick={() => onToggle(!on)}
      className={cn(
        'inline-flex h-7 items-center gap-1.5 rounded-full px-2.5 type-small transition-colors disabled:pointer-events-none disabled:opacity-40 [&_svg]:size-3.5 [&_svg]:shrink-0',
        on ? 'bg-action-tint text-action-text' : 'text-ink-3 hover:bg-hover',
        className,
      )}
    >
      {icon}
      <span>{label}</span>
    </button>
  );
  return tooltip ? <TooltipWrap tooltip={tooltip}>{chip}</TooltipWrap> : chip;
}
