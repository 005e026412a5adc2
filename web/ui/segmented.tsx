import type { ReactNode } from 'react';
import { cn } from './cn';

export interface SegmentOption<T extends string> {
  value: T;
  label: ReactNode;
}

type Size = 'default' | 'sm';
type Tone = 'loud' | 'quiet';

const track = (size: Size) =>
  cn('inline-flex items-stretch gap-0.5 rounded-full bg-hover p-[3px]', size === 'sm' ? 'h-7' : 'h-8');

const segment = (chosen: boolean) =>
  cn(
    'inline-flex min-w-0 items-center justify-center rounded-full px-3 type-control whitespace-nowrap transition-colors',
    chosen ? 'bg-surface text-ink shadow-thumb' : 'text-ink-2 hover:text-ink',
  );

function Track({
  label,
  size,
  tone,
  slot,
  className,
  children,
}: {
  label: string;
  size: Size;
  tone: Tone;
  slot: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div
      role="group"
      aria-label={label}
      data-slot={slot}
      data-size={size}
      data-tone={tone}
      className={cn(track(size), className)}
    >
      {children}
    </div>
  );
}

export interface SegmentedControlProps<T extends string> {
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
  label: string;
  size?: Size;
  tone?: Tone;
  className?: string;
}

/** One choice among a few, as toggle buttons on a track. */
export function SegmentedControl<T extends string>({
  value,
  options,
  onChange,
  label,
  size = 'default',
  tone = 'loud',
  className,
}: SegmentedControlProps<T>) {
  return (
    <Track label={label} size={size} tone={tone} slot="segmented-control" className={className}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={o.value === value}
          data-slot="segment"
          className={segment(o.value === value)}
          onClick={() => onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </Track>
  );
}

/** A quiet Off/On choice that reports only changes. */
export function OnOffControl({
  on,
  onChange,
  label,
  size = 'default',
  className,
}: {
  on: boolean;
  onChange: (on: boolean) => void;
  label: string;
  size?: Size;
  className?: string;
}) {
  return (
    <SegmentedControl
      value={on ? 'on' : 'off'}
      options={[
        { value: 'off', label: 'Off' },
        { value: 'on', label: 'On' },
      ]}
      onChange={(v) => {
        if ((v === 'on') !== on) onChange(v === 'on');
      }}
      label={label}
      size={size}
      tone="quiet"
      className={className}
    />
  );
}

/** Several independent choices on one track. */
export function MultiToggleControl<T extends string>({
  on,
  options,
  onToggle,
  label,
  size = 'default',
  className,
}: {
  on: readonly T[];
  options: readonly SegmentOption<T>[];
  onToggle: (value: T) => void;
  label: string;
  size?: Size;
  className?: string;
}) {
  return (
    <Track label={label} size={size} tone="loud" slot="multi-toggle-control" className={className}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={on.includes(o.value)}
          data-slot="segment"
          className={segment(on.includes(o.value))}
          onClick={() => onToggle(o.value)}
        >
          {o.label}
        </button>
      ))}
    </Track>
  );
}
