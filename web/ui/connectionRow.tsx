import { useEffect, useId, useRef, type ReactNode } from 'react';
import { Menu } from '@base-ui/react/menu';
import { MoreHorizontal } from 'lucide-react';
import { buttonVariants } from './button';
import { cn } from './cn';
import { ConnectionStatus } from './display';
import { Progress } from './feedback';
import type { ConnectionTone } from './status';
import { TooltipWrap } from './tooltip';
import { ConnectionFix, type Fix } from './fix';
import { isServiceId, ServiceMark, type ServiceId } from './services';

export interface ConnectionMenuItem {
  label: string;
  onSelect: () => void;
  disabled?: boolean;
}

export interface ConnectionRowProps {
  id: string;
  service?: ServiceId;
  mark?: ReactNode;
  name: string;
  status: ConnectionTone;
  detail?: ReactNode;
  benefit: ReactNode;
  found?: ReactNode;
  leaves: ReactNode;
  action?: ReactNode;
  menu?: readonly ConnectionMenuItem[];
  fix?: Fix | null;
  passed?: ReactNode;
  busy?: boolean;
  flat?: boolean;
  children?: ReactNode;
}

/** The service a row shows when it names none: its id, with the assistant's ids meaning Claude. */
export function serviceOfRow(id: string): ServiceId | undefined {
  if (id === 'claude' || id === 'ai') return 'anthropic';
  return isServiceId(id) ? id : undefined;
}

function RowMenu({ name, items }: { name: string; items: readonly ConnectionMenuItem[] }) {
  const label = `More for ${name}`;
  return (
    <Menu.Root>
      <TooltipWrap tooltip={label}>
        <Menu.Trigger aria-label={label} className={buttonVariants({ variant: 'ghost', size: 'icon-sm' })}>
          <MoreHorizontal aria-hidden="true" />
        </Menu.Trigger>
      </TooltipWrap>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="end" sideOffset={4} className="z-50 outline-none">
          <Menu.Popup
            data-slot="connection-menu"
            className="min-w-44 rounded-lg bg-raise p-1 text-ink shadow-float outline-none"
          >
            {items.map((item) => (
              <Menu.Item
                key={item.label}
                disabled={item.disabled}
                onClick={item.onSelect}
                className="flex h-8 cursor-default items-center rounded-md px-2 text-md outline-none select-none data-disabled:opacity-40 data-highlighted:bg-hover"
              >
                {item.label}
              </Menu.Item>
            ))}
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** One connection: its mark, what it is and does, what leaves the Mac, its actions and any problem. */
export function ConnectionRow({
  id,
  service,
  mark,
  name,
  status,
  detail,
  benefit,
  found,
  leaves,
  action,
  menu,
  fix,
  passed,
  busy = false,
  flat = false,
  children,
}: ConnectionRowProps) {
  const headingId = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const actions = useRef<HTMLDivElement>(null);
  const focusInside = useRef(false);
  const expanded = children !== undefined && children !== null && children !== false;
  const wasExpanded = useRef(expanded);

  // Closing the expanded part drops the focus on the page's body; bring it back to the row.
  useEffect(() => {
    const closed = wasExpanded.current && !expanded;
    wasExpanded.current = expanded;
    if (!closed || !focusInside.current) return;
    focusInside.current = false;
    const active = document.activeElement;
    if (active && active !== document.body) return;
    const button = actions.current?.querySelector<HTMLButtonElement>('button:not(:disabled)');
    (button ?? heading.current)?.focus();
  }, [expanded]);

  const shown = service ?? serviceOfRow(id);
  const dim = status === 'off';
  return (
    <section
      id={`connection-${id}`}
      aria-labelledby={headingId}
      aria-busy={busy || undefined}
      data-slot="connection-row"
      data-status={status}
      data-flat={flat ? '' : undefined}
      className={cn('relative flex flex-col gap-3', flat ? 'py-3' : 'py-4')}
    >
      {busy ? <Progress label={`Checking ${name}`} /> : null}
      <div className="flex items-start gap-3">
        {shown ? (
          <ServiceMark service={shown} decorative dim={dim} />
        ) : (
          <span
            aria-hidden="true"
            data-slot="connection-badge"
            className={cn(
              'inline-flex size-8 shrink-0 items-center justify-center rounded-full bg-surface-2 type-control text-ink-2',
              dim && 'opacity-60',
            )}
          >
            {mark ?? name.charAt(0).toUpperCase()}
          </span>
        )}
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <h3 id={headingId} ref={heading} tabIndex={-1} className="type-body-strong text-ink outline-none">
            {name}
          </h3>
          <ConnectionStatus status={status} detail={detail} />
          <p className="text-sm text-ink-2">{benefit}</p>
          {found ? <p className="num text-sm text-ink-2">{found}</p> : null}
          <p className="text-sm text-ink-3">{leaves}</p>
        </div>
        {action || menu?.length ? (
          <div
            ref={actions}
            data-slot="connection-actions"
            className="flex shrink-0 flex-wrap items-center gap-2"
          >
            {action}
            {menu?.length ? <RowMenu name={name} items={menu} /> : null}
          </div>
        ) : null}
      </div>
      {fix ? (
        <ConnectionFix fix={fix} />
      ) : passed ? (
        <div role="status" className="text-sm text-good">
          {passed}
        </div>
      ) : null}
      {expanded ? (
        <div
          data-slot="connection-expanded"
          onFocusCapture={() => {
            focusInside.current = true;
          }}
        >
          {children}
        </div>
      ) : null}
    </section>
  );
}
