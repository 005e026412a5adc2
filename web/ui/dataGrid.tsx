// A keyboard grid: one row in the tab order, arrows or j/k to move, Enter or Space to open. A long
// grid draws only the rows near the view (web/ui/windowed.ts).
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { cn } from './cn';
import { useWindowedList, windowedFrom } from './windowed';

export { windowedFrom };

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
  /** The row's own key, read once for each list of rows. */
  rowKey: (row: R) => string;
  onOpen?: (row: R) => void;
  selectedKey?: string | null;
  empty?: ReactNode;
}

const pageStep = 10;
const rowHeight = 50;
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
  // A row's key is a fact of the row, and callers hand a new `rowKey` each render: the keys are
  // made once for each list of rows, not for every scrolled frame.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const keys = useMemo(() => rows.map(rowKey), [rows]);
  const held = useMemo(() => new Set(keys), [keys]);
  const tabKey =
    (focused && held.has(focused) ? focused : null) ??
    (selectedKey && held.has(selectedKey) ? selectedKey : null) ??
    keys[0];
  const template = columns
    .map((c) => (typeof c.width === 'number' ? `${c.width}px` : (c.width ?? 'minmax(0,1fr)')))
    .join(' ');
  const list = useWindowedList(body, { count: rows.length, estimateSize: rowHeight });
  const { windowed } = list;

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
    if (windowed) list.scrollToIndex(next);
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

  const { items, before, after } = list;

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
