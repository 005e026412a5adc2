// A keyboard grid: one row in the tab order, arrows or j/k to move, Enter or Space to open. A long
// grid draws only the rows near the view of its scroller (the page's column, or the window), so
// its first screen costs the same at any length.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useVirtualizer, useWindowVirtualizer } from '@tanstack/react-virtual';
import { cn } from './cn';

export interface GridColumn<R> {
  key: string;
  header: ReactNode;
  width?: number | string;
  numeric?: boolean;
  align?: 'left' | 'right';
  cell: (row: R) => ReactNode;
}

export interface DataGridProps<R> {
  label: string;
  columns: readonly GridColumn<R>[];
  rows: readonly R[];
  rowKey: (row: R) => string;
  onOpen?: (row: R) => void;
  selectedKey?: string | null;
  empty?: ReactNode;
}

const pageStep = 10;
const rowHeight = 50;
/** From this many rows the grid draws only those in and near the view. */
export const windowedFrom = 100;

/** The nearest ancestor that scrolls vertically, or null when the window does. */
function scrollerOf(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === 'auto' || overflowY === 'scroll') return p;
  }
  return null;
}

/** Where a key moves the focus from `at` among `count` rows, or null when it is not a move. */
export function gridMove(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  const clamp = (i: number) => Math.max(0, Math.min(count - 1, i));
  switch (key) {
    case 'ArrowDown':
    case 'j':
      return at < 0 ? 0 : clamp(at + 1);
    case 'ArrowUp':
    case 'k':
      return at < 0 ? 0 : clamp(at - 1);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    case 'PageDown':
      return clamp(at + pageStep);
    case 'PageUp':
      return clamp(at - pageStep);
    default:
      return null;
  }
}

export function DataGrid<R>({ label, columns, rows, rowKey, onOpen, selectedKey, empty }: DataGridProps<R>) {
  const [focused, setFocused] = useState<string | null>(null);
  const body = useRef<HTMLDivElement>(null);
  const focusNext = useRef<string | null>(null);
  const [top, setTop] = useState(0);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const keys = rows.map(rowKey);
  const tabKey =
    (focused && keys.includes(focused) ? focused : null) ??
    (selectedKey && keys.includes(selectedKey) ? selectedKey : null) ??
    keys[0];
  const template = columns
    .map((c) => (typeof c.width === 'number' ? `${c.width}px` : (c.width ?? 'minmax(0,1fr)')))
    .join(' ');
  const windowed = rows.length >= windowedFrom;

  // Which element scrolls the rows and where they start in it. Measured after every render, since
  // anything above may move them; an unchanged value renders nothing.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const el = body.current;
    if (!el || !windowed) return;
    const found = scrollerOf(el);
    const next = Math.round(
      found
        ? el.getBoundingClientRect().top - found.getBoundingClientRect().top + found.scrollTop
        : el.getBoundingClientRect().top + window.scrollY,
    );
    setScroller((held) => (held === found ? held : found));
    setTop((held) => (held === next ? held : next));
  });

  const options = {
    count: rows.length,
    estimateSize: () => rowHeight,
    overscan: 8,
    scrollMargin: top,
  };
  const inWindow = useWindowVirtualizer({ ...options, enabled: windowed && !scroller });
  const inPane = useVirtualizer({
    ...options,
    getScrollElement: () => scroller,
    enabled: windowed && !!scroller,
  });
  const virtual = scroller ? inPane : inWindow;

  // A key move to a row that was not drawn yet focuses it once it is.
  useEffect(() => {
    const key = focusNext.current;
    if (key === null) return;
    const row = [...(body.current?.querySelectorAll<HTMLElement>('[role=row]') ?? [])].find(
      (el) => el.dataset.rowKey === key,
    );
    if (row) {
      focusNext.current = null;
      row.focus();
    }
  });

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>, index: number, row: R) => {
    if (e.metaKey || e.ctrlKey || e.altKey) return;
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onOpen?.(row);
      return;
    }
    const next = gridMove(e.key, index, rows.length);
    if (next === null) return;
    e.preventDefault();
    setFocused(keys[next]);
    focusNext.current = keys[next];
    if (windowed) virtual.scrollToIndex(next, { align: 'auto' });
    body.current?.querySelector<HTMLElement>(`[role=row][data-row-key="${CSS.escape(keys[next])}"]`)?.focus();
  };

  const drawRow = (row: R, i: number) => {
    const key = keys[i];
    return (
      <div
        key={key}
        role="row"
        aria-rowindex={i + 2}
        data-row-key={key}
        tabIndex={key === tabKey ? 0 : -1}
        aria-selected={key === selectedKey || undefined}
        onFocus={() => setFocused(key)}
        onKeyDown={(e) => onKeyDown(e, i, row)}
        onClick={() => onOpen?.(row)}
        className="grid h-[50px] cursor-default items-center gap-3 border-b border-line px-3 hover:bg-hover aria-selected:bg-hover"
        style={{ gridTemplateColumns: template }}
      >
        {columns.map((c) => (
          <div
            key={c.key}
            role="gridcell"
            className={cn('min-w-0', c.numeric && c.align !== 'left' ? 'text-right num' : 'truncate')}
          >
            {c.cell(row)}
          </div>
        ))}
      </div>
    );
  };

  const items = windowed ? virtual.getVirtualItems() : [];
  const before = items.length ? items[0].start - top : 0;
  const after = items.length ? virtual.getTotalSize() - (items[items.length - 1].end - top) : 0;

  return (
    <div
      role="grid"
      aria-label={label}
      aria-rowcount={rows.length + 1}
      data-slot="data-grid"
      className="flex flex-col"
    >
      <div
        role="row"
        className="sticky top-0 z-1 grid gap-3 border-b border-line bg-surface px-3 py-2 text-sm text-ink-3"
        style={{ gridTemplateColumns: template }}
      >
        {columns.map((c) => (
          <div
            key={c.key}
            role="columnheader"
            className={cn(c.numeric && c.align !== 'left' && 'text-right')}
          >
            {c.header}
          </div>
        ))}
      </div>
      <div ref={body} role="rowgroup">
        {rows.length === 0 ? empty : null}
        {windowed ? (
          <>
            <div aria-hidden style={{ height: before }} />
            {items.map((item) => drawRow(rows[item.index], item.index))}
            <div aria-hidden style={{ height: after }} />
          </>
        ) : (
          rows.map(drawRow)
        )}
      </div>
    </div>
  );
}
