// A button that opens a short list to pick from: arrow keys, Home and End move through it, Enter
// or a click picks, Escape closes it and gives the focus back to the button.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { Button, cn } from '../ui';

export interface PickerItem {
  id: string;
  label: string;
  content: ReactNode;
  checked: boolean;
}

export function PickerMenu({
  label,
  menuLabel,
  button,
  items,
  onPick,
}: {
  label: string;
  menuLabel: string;
  button: ReactNode;
  items: readonly PickerItem[];
  onPick: (id: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const menuId = useId();
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const entries = () => [
    ...(listRef.current?.querySelectorAll<HTMLButtonElement>('[role=menuitemradio]') ?? []),
  ];

  useEffect(() => {
    if (!open) return;
    const all = entries();
    (all.find((b) => b.getAttribute('aria-checked') === 'true') ?? all[0])?.focus();
    const away = (e: PointerEvent) => {
      const t = e.target as Node;
      if (!listRef.current?.contains(t) && !buttonRef.current?.contains(t)) setOpen(false);
    };
    document.addEventListener('pointerdown', away);
    return () => document.removeEventListener('pointerdown', away);
  }, [open]);

  const close = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };
  const onKey = (e: KeyboardEvent) => {
    const all = entries();
    const at = all.indexOf(document.activeElement as HTMLButtonElement);
    const go = (i: number) => all[(i + all.length) % all.length]?.focus();
    if (e.key === 'ArrowDown') go(at + 1);
    else if (e.key === 'ArrowUp') go(at - 1);
    else if (e.key === 'Home') go(0);
    else if (e.key === 'End') go(all.length - 1);
    else if (e.key === 'Escape' || e.key === 'Tab') {
      if (e.key === 'Escape') close();
      else setOpen(false);
      if (e.key === 'Escape') e.stopPropagation();
      return;
    } else return;
    e.preventDefault();
  };

  return (
    <div className="relative">
      <Button
        ref={buttonRef}
        variant="outline"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((o) => !o)}
        onKeyDown={(e) => {
          if (e.key === 'ArrowDown' && !open) {
            e.preventDefault();
            setOpen(true);
          }
        }}
      >
        {button}
      </Button>
      {open ? (
        <div
          ref={listRef}
          id={menuId}
          role="menu"
          aria-label={menuLabel}
          onKeyDown={onKey}
          className="absolute z-30 mt-1 flex max-h-96 min-w-56 flex-col overflow-y-auto rounded-lg border border-line bg-surface p-1 shadow-lg"
        >
          {items.map((item) => (
            <button
              key={item.id}
              type="button"
              role="menuitemradio"
              aria-checked={item.checked}
              aria-label={item.label}
              className={cn(
                'flex items-center gap-2 rounded-md px-2 py-1.5 text-start hover:bg-hover focus-visible:bg-hover focus-visible:outline-none',
                item.checked && 'font-semibold',
              )}
              onClick={() => {
                close();
                onPick(item.id);
              }}
            >
              {item.content}
              {item.checked ? (
                <span aria-hidden="true" className="ms-auto">
                  ✓
                </span>
              ) : null}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
