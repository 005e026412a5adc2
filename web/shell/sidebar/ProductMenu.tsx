import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router';
import { ChevronsUpDown, PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import { cn } from '../../ui/cn';
import { materialProps } from '../layout/materials';
import { RailText, RailTooltip } from './NavRow';
import { useSidebar } from './Sidebar';

export interface ProductMenuItem {
  label: string;
  onSelect: () => void;
}

/** The menu under the product button: first item focused, arrows wrap, Tab and Escape close it. */
function MenuPopup({
  anchor,
  items,
  onClose,
}: {
  anchor: HTMLElement;
  items: readonly ProductMenuItem[];
  onClose: (refocus: boolean) => void;
}) {
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    list.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, []);
  useEffect(() => {
    const onDown = (e: PointerEvent) => {
      const t = e.target as Node;
      if (!list.current?.contains(t) && !anchor.contains(t)) onClose(false);
    };
    document.addEventListener('pointerdown', onDown, true);
    return () => document.removeEventListener('pointerdown', onDown, true);
  }, [anchor, onClose]);
  const move = (e: KeyboardEvent) => {
    const rows = [...(list.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const at = rows.indexOf(document.activeElement as HTMLElement);
    const to = (i: number) => rows[(i + rows.length) % rows.length]?.focus();
    if (e.key === 'ArrowDown') to(at + 1);
    else if (e.key === 'ArrowUp') to(at - 1);
    else if (e.key === 'Home') to(0);
    else if (e.key === 'End') to(rows.length - 1);
    else if (e.key === 'Escape') onClose(true);
    else if (e.key === 'Tab') return onClose(false);
    else return;
    e.preventDefault();
  };
  return (
    <div
      ref={list}
      role="menu"
      aria-label="Lumora"
      onKeyDown={move}
      {...materialProps('popover', 'absolute top-full left-2 z-50 mt-1 min-w-44 rounded-xl p-1 shadow-float')}
    >
      {items.map((item) => (
        <button
          key={item.label}
          type="button"
          role="menuitem"
          tabIndex={-1}
          onClick={() => {
            onClose(false);
            item.onSelect();
          }}
          className="flex h-8 w-full items-center rounded-md px-2.5 text-left text-md text-ink outline-none hover:bg-hover focus-visible:bg-hover"
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

export function ProductMenu({
  profileName,
  canPin,
  showSettings,
}: {
  profileName?: string | null;
  canPin: boolean;
  showSettings: boolean;
}) {
  const { open: railOpen, pinned, togglePinned, drawer, close } = useSidebar();
  const navigate = useNavigate();
  const button = useRef<HTMLButtonElement>(null);
  const [menu, setMenu] = useState(false);
  const items: ProductMenuItem[] = showSettings
    ? [
        {
          label: 'Settings',
          onSelect: () => {
            close();
            navigate('/settings/connections');
          },
        },
      ]
    : [];
  const hasMenu = items.length > 0;
  useEffect(() => {
    if (!railOpen) setMenu(false);
  }, [railOpen]);
  const closeMenu = (refocus: boolean) => {
    setMenu(false);
    if (refocus) button.current?.focus();
  };
  return (
    <div className="relative flex items-center gap-1 px-2 pt-2 pb-1">
      <RailTooltip tip="Lumora">
        <button
          ref={button}
          type="button"
          aria-label={profileName ? `Lumora, ${profileName}` : 'Lumora'}
          aria-haspopup={hasMenu ? 'menu' : undefined}
          aria-expanded={hasMenu ? menu : undefined}
          onClick={() => hasMenu && setMenu((m) => !m)}
          className={cn(
            'flex h-10 min-w-0 flex-1 items-center gap-2.5 rounded-md px-2.5 text-left outline-none hover:bg-side-hover',
            'focus-visible:outline-2 focus-visible:-outline-offset-2',
          )}
        >
          {/* The logo sits on white in both modes. */}
          <span className="flex size-7 shrink-0 items-center justify-center rounded-md bg-[#fff] shadow-card">
            <img src="/lumora-logo.png" alt="" width={22} height={22} className="size-[22px]" />
          </span>
          <RailText className="flex-1 type-body-strong text-ink">Lumora</RailText>
          {hasMenu ? (
            <RailText className="flex-none text-ink-3">
              <ChevronsUpDown className="size-4" aria-hidden="true" />
            </RailText>
          ) : null}
        </button>
      </RailTooltip>
      {canPin && !drawer ? (
        <button
          type="button"
          aria-label={pinned ? 'Collapse the sidebar' : 'Keep the sidebar open'}
          aria-pressed={!pinned}
          tabIndex={railOpen ? undefined : -1}
          aria-hidden={railOpen ? undefined : true}
          onClick={togglePinned}
          className={cn(
            'inline-flex size-8 shrink-0 items-center justify-center rounded-md text-ink-3 outline-none hover:bg-side-hover hover:text-ink',
            'focus-visible:outline-2 focus-visible:-outline-offset-2',
            railOpen ? 'visible' : 'invisible',
          )}
        >
          {pinned ? (
            <PanelLeftClose className="size-[18px]" strokeWidth={1.6} aria-hidden="true" />
          ) : (
            <PanelLeftOpen className="size-[18px]" strokeWidth={1.6} aria-hidden="true" />
          )}
        </button>
      ) : null}
      {menu && button.current ? (
        <MenuPopup anchor={button.current} items={items} onClose={closeMenu} />
      ) : null}
    </div>
  );
}
