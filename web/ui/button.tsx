import { useCallback, useEffect, useRef, type ComponentProps, type ReactNode, type Ref } from 'react';
import { cva, type VariantProps } from 'class-variance-authority';
import { cn } from './cn';
import { useMotionAllowed } from './media';
import { usePressScale } from './motionHooks';
import { TooltipWrap } from './tooltip';

const filled =
  'bg-action text-action-ink hover:bg-action-hover data-pressed:bg-action-pressed disabled:border-line disabled:bg-hover';
const bordered =
  'border-line-2 bg-surface text-ink hover:bg-hover aria-expanded:bg-hover data-popup-open:bg-hover data-pressed:bg-pressed disabled:border-line disabled:bg-hover';
const expandedFill = 'aria-expanded:bg-action-pressed data-popup-open:bg-action-pressed';

export const buttonVariants = cva(
  'inline-flex shrink-0 cursor-default items-center justify-center rounded-full border border-transparent font-semibold whitespace-nowrap select-none transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 disabled:pointer-events-none disabled:text-ink-3 disabled:shadow-none [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*="size-"])]:size-4',
  {
    variants: {
      variant: {
        default: cn(filled, expandedFill),
        primary: cn(filled, expandedFill),
        feature: filled,
        'destructive-solid': filled,
        secondary: bordered,
        outline: bordered,
        destructive: bordered,
        ghost:
          'text-ink-2 hover:bg-hover hover:text-ink aria-expanded:bg-hover aria-expanded:text-ink data-popup-open:bg-hover data-popup-open:text-ink',
        text: 'px-1 text-link hover:bg-hover',
        link: 'text-link hover:underline',
      },
      size: {
        xs: 'h-7 gap-1.5 px-3 text-sm',
        sm: 'h-7 gap-1.5 px-3 text-sm',
        default: 'h-8 gap-1.5 px-3.5 text-sm',
        lg: 'h-10 gap-2 px-5 text-md',
        'icon-xs': 'size-7',
        'icon-sm': 'size-7',
        icon: 'size-8',
        'icon-lg': 'size-10',
      },
    },
    compoundVariants: [
      { variant: 'text', size: ['xs', 'sm', 'default', 'lg'], className: 'px-1.5' },
      { variant: 'link', className: 'h-auto rounded-none border-0 p-0 font-normal' },
    ],
    defaultVariants: { variant: 'default', size: 'default' },
  },
);

export type ButtonVariant = NonNullable<VariantProps<typeof buttonVariants>['variant']>;
export type ButtonSize = NonNullable<VariantProps<typeof buttonVariants>['size']>;

export interface ButtonProps extends ComponentProps<'button'> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

function assignRef<T>(ref: Ref<T> | undefined, node: T | null) {
  if (typeof ref === 'function') ref(node);
  else if (ref) (ref as { current: T | null }).current = node;
}

const opensPopup = (v: ComponentProps<'button'>['aria-haspopup']) =>
  v !== undefined && v !== false && v !== 'false';

/** The app's button: pressed state as `data-pressed`, and a slight dip while pressed. */
export function Button({
  variant = 'default',
  size = 'default',
  className,
  disabled,
  type = 'button',
  ref,
  style,
  onPointerDown,
  onPointerUp,
  onPointerCancel,
  onLostPointerCapture,
  onKeyDown,
  onKeyUp,
  onBlur,
  ...props
}: ButtonProps) {
  const motionOk = useMotionAllowed();
  const { scale, pressed, handlers } = usePressScale({ disabled: !!disabled });
  const node = useRef<HTMLButtonElement | null>(null);
  const scaled = motionOk && variant !== 'link' && !opensPopup(props['aria-haspopup']);
  useEffect(() => {
    const el = node.current;
    if (!el || !scaled) return;
    const unsubscribe = scale.on('change', (v) => {
      el.style.scale = v === 1 ? '' : String(v);
    });
    return () => {
      unsubscribe();
      el.style.scale = '';
    };
  }, [scale, scaled]);
  const setRef = useCallback(
    (el: HTMLButtonElement | null) => {
      node.current = el;
      assignRef(ref, el);
    },
    [ref],
  );
  return (
    <button
      {...props}
      ref={setRef}
      type={type}
      disabled={disabled}
      style={style}
      data-slot="button"
      data-variant={variant}
      data-size={size}
      data-pressed={pressed ? '' : undefined}
      className={cn(buttonVariants({ variant, size }), className)}
      onPointerDown={(e) => {
        onPointerDown?.(e);
        handlers.onPointerDown(e);
      }}
      onPointerUp={(e) => {
        onPointerUp?.(e);
        handlers.onPointerUp();
      }}
      onPointerCancel={(e) => {
        onPointerCancel?.(e);
        handlers.onPointerCancel();
      }}
      onLostPointerCapture={(e) => {
        onLostPointerCapture?.(e);
        handlers.onLostPointerCapture();
      }}
      onKeyDown={(e) => {
        onKeyDown?.(e);
        handlers.onKeyDown(e);
      }}
      onKeyUp={(e) => {
        onKeyUp?.(e);
        handlers.onKeyUp(e);
      }}
      onBlur={(e) => {
        onBlur?.(e);
        handlers.onBlur(e);
      }}
    />
  );
}

/** A key cap shown inside a button. */
export function ButtonKbd({ className, ...props }: ComponentProps<'kbd'>) {
  return <kbd data-slot="button-kbd" className={cn('type-kbd text-action-ink', className)} {...props} />;
}

export interface BusyButtonProps extends ButtonProps {
  busy?: boolean;
  busyLabel?: ReactNode;
}

/** A button that is disabled and says so while its work runs. */
export function BusyButton({ busy = false, busyLabel, disabled, children, ...props }: BusyButtonProps) {
  return (
    <Button {...props} disabled={disabled || busy} aria-busy={busy || undefined}>
      {busy && busyLabel ? busyLabel : children}
    </Button>
  );
}

export interface IconButtonProps extends ButtonProps {
  label: string;
}

/** A button with only an icon; its label is the accessible name and the tooltip. */
export function IconButton({ label, size = 'icon-sm', variant = 'ghost', ...props }: IconButtonProps) {
  return (
    <TooltipWrap tooltip={label}>
      <Button {...props} size={size} variant={variant} aria-label={label} />
    </TooltipWrap>
  );
}
