// A button that shows the chosen option and opens a list of the options; Escape or a press
// outside closes it.
import { useEffect, useId, useRef, useState } from 'react';
import { ChevronDown } from 'lucide-react';
import { Button, cn } from '../../ui';

export interface MenuOption {
  value: string;
  label: string;
  /** Options with the same group are listed together under it. */
  group?: string;
}

export interface MenuSelectProps {
  value: string;
  options: readonly MenuOption[];
  onChange: (value: string) => void;
  label: string;
  align?: 'left' | 'right';
  /** Called when the list opens, so it can load what it lists. */
  onOpen?: () => void;
}

export function MenuSelect({ value, options, onChange, label, align = 'left', onOpen }: MenuSelectProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const id = useId();
  const chosen = options.find((o) => o.value === value);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: PointerEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      setOpen(false);
    };
    document.addEventListener('pointerdown', onPress);
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('pointerdown', onPress);
      document.removeEventListener('keydown', onKey, true);
    };
  }, [open]);

  const groups: { name: string | undefined; options: MenuOption[] }[] = [];
  for (const o of options) {
    const last = groups[groups.length - 1];
    if (last && last.name === o.group) last.options.push(o);
    else groups.push({ name: o.group, options: [o] });
  }

  return (
    <div ref={box} className="relative inline-flex">
      <Button
        variant="ghost"
        size="sm"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        aria-label={label}
        onClick={() => {
          if (!open) onOpen?.();
          setOpen(!open);
        }}
      >
        {chosen?.label ?? label}
        <ChevronDown aria-hidden="true" className="size-3.5" />
      </Button>
      {open ? (
        <ul
          id={id}
          role="listbox"
          aria-label={label}
          className={cn(
            'absolute top-full z-50 mt-1 max-h-72 min-w-48 overflow-auto rounded-lg border border-line bg-surface p-1 shadow-float',
            align === 'right' ? 'right-0' : 'left-0',
          )}
        >
          {groups.map((g, gi) => (
            <li key={`${g.name ?? ''}-${gi}`} role="presentation">
              {g.name ? <p className="type-label px-2 pt-1 text-ink-3">{g.name}</p> : null}
              <ul role="group" aria-label={g.name}>
                {g.options.map((o) => (
                  <li
                    key={o.value}
                    role="option"
                    aria-selected={o.value === value}
                    tabIndex={-1}
                    className="cursor-pointer rounded px-2 py-1 text-sm aria-selected:bg-hover"
                    onClick={() => {
                      setOpen(false);
                      onChange(o.value);
                    }}
                  >
                    {o.label}
                  </li>
                ))}
              </ul>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
