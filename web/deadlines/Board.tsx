// The board: four status columns. A card moves by dragging it to another column or with Alt and
// an arrow key; a refused move says why and the card flies back.
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
  type ReactNode,
} from 'react';
import { cn, statusLabels, statusOrder, unitTagClass, useMotionAllowed, type AssessmentStatus } from '../ui';
import { useWindowedList } from '../ui/windowed';
import type { ZazValue } from '../study/data/ZazProvider';
import { cardEasing, dragStarted, edgeScroll, liftMs, liftedLook, moveMs } from './boardDrag';
import { fromTimetable } from './DeadlineDrawer';
import { rowDueText, shownStatus, type DeadlineRow } from '../study/assessments/deadlineRows';
import { boardMove, keyboardMoveTarget, markText, weightText } from './rows';

const emptyColumn: Record<AssessmentStatus, string> = {
  todo: 'Nothing is waiting to start.',
  doing: 'Nothing is in progress.',
  submitted: 'Nothing is submitted yet.',
  marked: 'Nothing is marked yet.',
};

/** A column's cards; a long column draws only those near the view. */
function ColumnCards({
  rows,
  draw,
}: {
  rows: readonly DeadlineRow[];
  draw: (row: DeadlineRow, measure: ((el: Element | null) => void) | null, index: number) => ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  const list = useWindowedList(box, { count: rows.length, estimateSize: cardHeight });
  if (!list.windowed) return <>{rows.map((r, i) => draw(r, null, i))}</>;
  return (
    <div ref={box} className="flex flex-col gap-2">
      <div aria-hidden style={{ height: list.before }} />
      {list.items.map((item) => draw(rows[item.index], list.measure, item.index))}
      <div aria-hidden style={{ height: list.after }} />
    </div>
  );
}

const cardHeight = 104;

const timetableReason = 'It comes from the exam timetable, so there is no status to change.';

interface Press {
  row: DeadlineRow;
  el: HTMLElement;
  x: number;
  y: number;
  lastX: number;
  lastY: number;
  scroller: Element;
  scrollTop: number;
  lifted: boolean;
  dead: boolean;
}

function scrollParent(el: HTMLElement): Element {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if ((overflowY === 'auto' || overflowY === 'scroll') && p.scrollHeight > p.clientHeight) return p;
  }
  return document.scrollingElement ?? document.documentElement;
}

function columnAt(x: number, y: number): AssessmentStatus | null {
  const hit = document.elementFromPoint?.(x, y)?.closest<HTMLElement>('[data-column]');
  return (hit?.dataset.column as AssessmentStatus | undefined) ?? null;
}

export function Board({
  rows,
  data,
  now,
  held,
  onOpen,
  onMove,
}: {
  rows: readonly DeadlineRow[];
  data: Pick<ZazValue, 'statusLock' | 'toast' | 'unitTone'>;
  now: Date;
  held: ReadonlySet<string>;
  onOpen: (r: DeadlineRow) => void;
  onMove: (r: DeadlineRow, s: AssessmentStatus) => void;
}) {
  const motion = useMotionAllowed();
  const [dragging, setDragging] = useState<DeadlineRow | null>(null);
  const [over, setOver] = useState<AssessmentStatus | null>(null);
  const press = useRef<Press | null>(null);
  const dragged = useRef(false);
  const frame = useRef<number | null>(null);
  const cards = useRef(new Map<string, HTMLElement>());
  // Where a moved card was on screen, so that it glides from there into its new column.
  const flip = useRef<{ id: string; left: number; top: number } | null>(null);
  const ms = (n: number) => (motion ? n : 0);

  useLayoutEffect(() => {
    const pending = flip.current;
    if (!pending) return;
    flip.current = null;
    const el = cards.current.get(pending.id);
    if (!el) return;
    const box = el.getBoundingClientRect();
    el.style.transition = 'none';
    el.style.translate = `${pending.left - box.left}px ${pending.top - box.top}px`;
    void el.offsetWidth;
    el.style.transition = `translate ${ms(moveMs)}ms ${cardEasing}`;
    el.style.translate = '';
  });

  const settle = (el: HTMLElement) => {
    el.style.transition = `translate ${ms(moveMs)}ms ${cardEasing}, transform ${ms(moveMs)}ms ${cardEasing}`;
    el.style.translate = '';
    el.style.transform = '';
    el.style.zIndex = '';
    el.style.pointerEvents = '';
  };

  const move = (row: DeadlineRow, target: AssessmentStatus, from?: HTMLElement) => {
    const r = boardMove(row, target, now, data.statusLock);
    if (!r.ok) {
      if (r.reason) data.toast(r.reason);
      return false;
    }
    const el = from ?? cards.current.get(row.id);
    if (el) {
      const box = el.getBoundingClientRect();
      flip.current = { id: row.id, left: box.left, top: box.top };
    }
    onMove(row, target);
    return true;
  };

  const stop = () => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    press.current = null;
    setDragging(null);
    setOver(null);
  };

  useEffect(() => {
    const follow = (p: Press) => {
      const dy = p.lastY - p.y + (p.scroller.scrollTop - p.scrollTop);
      p.el.style.translate = `${p.lastX - p.x}px ${dy}px`;
    };
    const onMoveEvent = (e: globalThis.PointerEvent) => {
      const p = press.current;
      if (!p || p.dead) return;
      p.lastX = e.clientX;
      p.lastY = e.clientY;
      if (!p.lifted) {
        if (!dragStarted(e.clientX - p.x, e.clientY - p.y)) return;
        dragged.current = true;
        if (fromTimetable(p.row)) {
          // The timetable sets its status, so there is nothing to drag.
          p.dead = true;
          data.toast(timetableReason);
          return;
        }
        p.lifted = true;
        p.el.style.transition = `transform ${ms(liftMs)}ms ${cardEasing}`;
        p.el.style.transform = liftedLook;
        p.el.style.zIndex = '10';
        p.el.style.pointerEvents = 'none';
        setDragging(p.row);
        const scroll = () => {
          const q = press.current;
          if (!q?.lifted) return;
          const step = edgeScroll(q.lastY, window.innerHeight);
          if (step !== 0) {
            q.scroller.scrollBy?.(0, step);
            follow(q);
          }
          frame.current = requestAnimationFrame(scroll);
        };
        frame.current = requestAnimationFrame(scroll);
      }
      follow(p);
      setOver(columnAt(e.clientX, e.clientY));
    };
    const onUp = (e: globalThis.PointerEvent) => {
      const p = press.current;
      if (!p) return;
      if (p.lifted) {
        const target = columnAt(e.clientX, e.clientY);
        if (!(target && move(p.row, target, p.el))) settle(p.el);
        else {
          p.el.style.transition = 'none';
          settle(p.el);
        }
      }
      stop();
    };
    const onKey = (e: globalThis.KeyboardEvent) => {
      const p = press.current;
      if (e.key !== 'Escape' || !p) return;
      e.preventDefault();
      if (p.lifted) settle(p.el);
      stop();
    };
    const onCancel = () => {
      const p = press.current;
      if (p?.lifted) settle(p.el);
      stop();
    };
    window.addEventListener('pointermove', onMoveEvent);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointermove', onMoveEvent);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onCancel);
      window.removeEventListener('keydown', onKey);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    };
  });

  const onPointerDown = (e: PointerEvent<HTMLElement>, row: DeadlineRow) => {
    if (e.button !== 0) return;
    const el = e.currentTarget;
    const scroller = scrollParent(el);
    dragged.current = false;
    press.current = {
      row,
      el,
      x: e.clientX,
      y: e.clientY,
      lastX: e.clientX,
      lastY: e.clientY,
      scroller,
      scrollTop: scroller.scrollTop,
      lifted: false,
      dead: false,
    };
  };

  const onCardKey = (e: KeyboardEvent, row: DeadlineRow) => {
    if (!e.altKey || (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight')) return;
    e.preventDefault();
    const { target, reason } = keyboardMoveTarget(row, e.key === 'ArrowRight' ? 1 : -1, now, data.statusLock);
    if (target) move(row, target);
    else if (reason) data.toast(reason);
  };

  const allowed = (s: AssessmentStatus) =>
    dragging !== null && boardMove(dragging, s, now, data.statusLock).ok;

  return (
    <div data-slot="deadlines-board" className="grid grid-cols-4 gap-3">
      <p className="sr-only">
        Drag to move a card to another column, or hold Alt and press the left or right arrow key.
      </p>
      {statusOrder.map((status) => {
        const list = rows.filter((r) => shownStatus(r, now) === status);
        return (
          <section
            key={status}
            aria-label={statusLabels[status]}
            data-column={status}
            data-over={over === status && allowed(status) ? '' : undefined}
            className="flex flex-col gap-2 rounded-lg bg-surface-2 p-2 data-over:ring-2 data-over:ring-action"
          >
            <h2 className="text-sm font-semibold">
              {statusLabels[status]} <span className="text-ink-3">{list.length}</span>
            </h2>
            {list.length === 0 ? <p className="text-sm text-ink-3">{emptyColumn[status]}</p> : null}
            <ColumnCards
              rows={list}
              draw={(r, measure, index) => {
                const d = rowDueText(r, now);
                return (
                  <article
                    key={r.id}
                    data-index={index}
                    ref={(el) => {
                      if (el) cards.current.set(r.id, el);
                      else cards.current.delete(r.id);
                      measure?.(el);
                    }}
                    tabIndex={0}
                    aria-label={r.assessment.name}
                    data-dragging={dragging?.id === r.id ? '' : undefined}
                    onPointerDown={(e) => onPointerDown(e, r)}
                    onKeyDown={(e) => onCardKey(e, r)}
                    className="relative flex touch-none flex-col gap-1 rounded-md bg-surface p-2 shadow-sm select-none data-dragging:shadow-lg"
                  >
                    <div className="flex items-center gap-2">
                      <span
                        className={cn(
                          'rounded px-1.5 py-0.5 text-xs font-semibold',
                          unitTagClass(data.unitTone[r.assessment.unit]),
                        )}
                      >
                        {r.assessment.unit}
                      </span>
                      <span className="text-sm">{weightText(r.assessment)}</span>
                    </div>
                    <button
                      type="button"
                      className="text-left font-semibold"
                      onClick={() => {
                        // The press that ended a drag is not a click on the name.
                        if (dragged.current) dragged.current = false;
                        else onOpen(r);
                      }}
                    >
                      {r.assessment.name}
                    </button>
                    <span className={cn('text-sm', d.className)}>{d.text}</span>
                    {status === 'marked' && held.has(r.id) ? (
                      <span className="text-sm">New mark</span>
                    ) : status === 'marked' && r.assessment.mark !== null ? (
                      <span className="text-sm">{markText(r.assessment.mark)}</span>
                    ) : null}
                  </article>
                );
              }}
            />
          </section>
        );
      })}
    </div>
  );
}
