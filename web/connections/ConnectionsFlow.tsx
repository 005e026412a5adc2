// The connections diagram: tiles either side of Lumora's mark, joined to it by curves along
// which particles flow while a connection works. Decoration and status; it has no controls.

import { Check } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { cn } from '../ui/cn';
import { motionAllowed } from '../ui/motion';
import { useAtmosphere } from '../shell/atmosphere';
import { ServiceMark, type ServiceId } from '../ui/services';
import {
  arrivalPieces,
  curveOutline,
  flowArrivals,
  flowConstants,
  flowCurve,
  flowLayout,
  flowRows,
  flowSides,
  flowStateLabels,
  particleKeyframes,
  particleIterations,
  particlePhase,
  sampleCurve,
  tripMs,
  type Arrival,
  type Box,
  type Cubic,
  type FlowSide,
  type FlowState,
  type Point,
} from './flowGeometry';

export interface FlowItem {
  service: ServiceId;
  label: string;
  state: FlowState;
}

interface Measured {
  width: number;
  hub: Box;
  tiles: Box[];
}

interface FlowPath {
  index: number;
  service: ServiceId;
  state: FlowState;
  side: FlowSide;
  curve: Cubic;
  outline: string;
  samples: Point[];
  length: number;
}

const sameMeasure = (a: Measured | null, b: Measured) =>
  !!a &&
  a.width === b.width &&
  JSON.stringify(a.hub) === JSON.stringify(b.hub) &&
  JSON.stringify(a.tiles) === JSON.stringify(b.tiles);

function boxIn(el: Element, origin: DOMRect, scale: number): Box {
  const r = el.getBoundingClientRect();
  return {
    x: (r.left - origin.left) / scale,
    y: (r.top - origin.top) / scale,
    w: r.width / scale,
    h: r.height / scale,
  };
}

const canAnimate = (el: Element | null | undefined): el is Element & { animate: Element['animate'] } =>
  !!el && typeof (el as Element).animate === 'function';

export function ConnectionsFlow({
  items,
  label = 'Your connections, flowing into Lumora',
  introduce = false,
  className,
}: {
  items: readonly FlowItem[];
  label?: string;
  introduce?: boolean;
  className?: string;
}) {
  const root = useRef<HTMLDivElement>(null);
  const hubRef = useRef<HTMLDivElement>(null);
  const tileRefs = useRef<(HTMLSpanElement | null)[]>([]);
  const [measured, setMeasured] = useState<Measured | null>(null);
  const [arrivals, setArrivals] = useState<Map<string, Arrival>>(new Map());
  const previous = useRef<Map<string, FlowState> | null>(null);
  const onScreen = useRef(true);
  const { atmosphere } = useAtmosphere();

  const layout = flowLayout(measured?.width);
  const sides = flowSides(items.length, layout);
  const rows = flowRows(items.length, layout);
  const stateKey = items.map((i) => i.state).join(',');

  // Measure after layout, again on resize, a change of layout or of any state.
  useLayoutEffect(() => {
    const el = root.current;
    if (!el) return;
    const measure = () => {
      const rect = el.getBoundingClientRect();
      const scale = el.offsetWidth > 0 ? rect.width / el.offsetWidth : 1;
      const s = scale > 0 ? scale : 1;
      const next: Measured = {
        width: el.offsetWidth || rect.width / s,
        hub: hubRef.current ? boxIn(hubRef.current, rect, s) : { x: 0, y: 0, w: 0, h: 0 },
        tiles: items.map((_, i) => {
          const t = tileRefs.current[i];
          return t ? boxIn(t, rect, s) : { x: 0, y: 0, w: 0, h: 0 };
        }),
      };
      setMeasured((held) => (sameMeasure(held, next) ? held : next));
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [layout, stateKey, items.length]);

  // Arrivals: items that became connected since the last showing.
  useEffect(() => {
    const found = flowArrivals({
      items,
      previous: previous.current,
      introduce,
      visible: onScreen.current && document.visibilityState !== 'hidden',
      reducedMotion: !motionAllowed(),
    });
    previous.current = found.states;
    if (!found.arrivals.size) return;
    setArrivals(found.arrivals);
    const timer = setTimeout(() => setArrivals(new Map()), found.clearAfter);
    return () => clearTimeout(timer);
  }, [stateKey]);

  const paths: FlowPath[] = useMemo(() => {
    if (!measured || measured.hub.w === 0) return [];
    const perSide: Record<FlowSide, number[]> = { left: [], right: [] };
    sides.forEach((side, i) => perSide[side].push(i));
    return items.map((item, index) => {
      const side = sides[index];
      const group = perSide[side];
      const curve = flowCurve({
        side,
        state: item.state,
        tile: measured.tiles[index],
        hub: measured.hub,
        i: group.indexOf(index),
        k: group.length,
      });
      const { samples, length } = sampleCurve(curve);
      return {
        index,
        service: item.service,
        state: item.state,
        side,
        curve,
        outline: curveOutline(curve),
        samples,
        length,
      };
    });
  }, [measured, stateKey, layout]);

  // Particles and arrival steps run on the browser's animation engine for a while after a change,
  // then the diagram rests; they pause off screen and while the window is hidden.
  const svg = useRef<SVGSVGElement>(null);
  useEffect(() => {
    const host = svg.current;
    if (!host || !motionAllowed()) return;
    const running: Animation[] = [];
    for (const path of paths) {
      const arriving = arrivals.get(path.service);
      if (path.state === 'connected' && !arriving) {
        const frames = particleKeyframes(path.samples);
        const duration = tripMs(path.length);
        host.querySelectorAll(`[data-particle="${path.index}"]`).forEach((dot, j) => {
          if (!canAnimate(dot)) return;
          const phase = particlePhase(path.index, j);
          running.push(
            dot.animate(frames, {
              duration,
              iterations: particleIterations(duration, phase),
              easing: 'linear',
              iterationStart: phase,
            }),
          );
        });
      }
      if (arriving) {
        const { delay } = arriving;
        host.querySelectorAll(`[data-piece="${path.index}"]`).forEach((piece, r) => {
          if (!canAnimate(piece)) return;
          running.push(
            piece.animate([{ opacity: 0 }, { opacity: 0.24 }], {
              duration: 200,
              delay: delay + 240 + 30 * r,
              fill: 'both',
            }),
          );
        });
        const head = host.querySelector(`[data-head="${path.index}"]`);
        if (canAnimate(head)) {
          const frames = path.samples.map((p, i) => {
            const a = i / Math.max(path.samples.length - 1, 1);
            return {
              transform: `translate(${p.x}px, ${p.y}px)`,
              opacity: a < 0.08 ? a / 0.08 : a > 0.86 ? (1 - a) / 0.14 : 1,
              offset: a,
            };
          });
          running.push(head.animate(frames, { duration: 640, delay: delay + 240, fill: 'both' }));
        }
        const tile = root.current?.querySelector(`[data-flow-item="${path.index}"]`);
        if (canAnimate(tile)) {
          const out =
            arriving.from === 'off' || arriving.from === 'connecting' ? flowConstants.idleOffset : 0;
          const dx = path.side === 'left' ? -out : out;
          running.push(
            tile.animate(
              [{ transform: `translateX(${dx}px) scale(0.94)` }, { transform: 'translateX(0) scale(1)' }],
              { duration: 620, delay, easing: 'cubic-bezier(0.2, 0.8, 0.2, 1)', fill: 'both' },
            ),
          );
        }
        const ring = root.current?.querySelector('[data-flow-ring]');
        if (canAnimate(ring))
          running.push(
            ring.animate(
              [
                { transform: 'scale(0.92)', opacity: 0 },
                { transform: 'scale(1.02)', opacity: 0.6, offset: 0.35 },
                { transform: 'scale(1.16)', opacity: 0 },
              ],
              { duration: 640, delay: delay + 820 },
            ),
          );
        const tick = root.current?.querySelector(`[data-flow-tick="${path.index}"]`);
        if (canAnimate(tick))
          running.push(
            tick.animate(
              [
                { transform: 'scale(0.3)' },
                { transform: 'scale(1.12)', offset: 0.7 },
                { transform: 'scale(1)' },
              ],
              { duration: 380, delay: delay + 900, fill: 'both' },
            ),
          );
        const old = root.current?.querySelector(`[data-flow-old-state="${path.index}"]`);
        if (canAnimate(old))
          running.push(
            old.animate([{ opacity: 1 }, { opacity: 0 }], {
              duration: 160,
              delay: delay + 820,
              fill: 'both',
            }),
          );
        const state = root.current?.querySelector(`[data-flow-state="${path.index}"]`);
        if (canAnimate(state))
          running.push(
            state.animate(
              [
                { opacity: 0, transform: 'translateY(3px)' },
                { opacity: 1, transform: 'translateY(0)' },
              ],
              { duration: 280, delay: delay + 880, fill: 'both' },
            ),
          );
      }
    }
    const pauseOrPlay = () => {
      const show = onScreen.current && document.visibilityState !== 'hidden';
      for (const a of running) {
        if (a.playState === 'finished') continue;
        if (show) a.play();
        else a.pause();
      }
    };
    let observer: IntersectionObserver | null = null;
    if (typeof IntersectionObserver !== 'undefined' && root.current) {
      observer = new IntersectionObserver((entries) => {
        onScreen.current = entries.some((e) => e.isIntersecting);
        pauseOrPlay();
      });
      observer.observe(root.current);
    }
    document.addEventListener('visibilitychange', pauseOrPlay);
    pauseOrPlay();
    return () => {
      observer?.disconnect();
      document.removeEventListener('visibilitychange', pauseOrPlay);
      for (const a of running) a.cancel();
    };
  }, [paths, arrivals]);

  const tileSize = layout === 'wide' ? 44 : 40;
  const hubSize = layout === 'wide' ? 60 : 56;
  const wide = layout === 'wide';
  const leftCount = sides.filter((s) => s === 'left').length;
  const glow = atmosphere !== 'off' ? `var(--atmo-${atmosphere})` : undefined;
  const hubCentre =
    measured && measured.hub.w > 0
      ? `${measured.hub.x + measured.hub.w / 2}px ${measured.hub.y + measured.hub.h / 2}px`
      : '50% 50%';

  const renderItem = (item: FlowItem, index: number) => {
    const side = sides[index];
    const row = side === 'left' ? index : index - leftCount;
    const style: CSSProperties = {
      gridRow: `${row + 1}`,
      gridColumn: wide ? (side === 'left' ? '1' : '3') : '2',
    };
    const mirrored = side === 'left';
    const arriving = motionAllowed() ? arrivals.get(item.service) : undefined;
    return (
      <li
        key={item.service}
        data-flow-item={index}
        data-state={item.state}
        data-side={side}
        style={style}
        className={cn('flex items-center gap-3', mirrored && 'flex-row-reverse text-right')}
      >
        <span ref={(el) => void (tileRefs.current[index] = el)} className="inline-flex">
          <ServiceMark service={item.service} size={tileSize} decorative dim={item.state === 'off'} />
        </span>
        <span className="flex min-w-0 flex-col">
          <span className="type-body-strong text-ink">{item.label}</span>
          <span className={cn('relative flex', mirrored && 'justify-end')}>
            <StateLabel state={item.state} index={index} mirrored={mirrored} current />
            {arriving && arriving.from !== item.state ? (
              // The state it came from, fading out as the new one rises into place.
              <StateLabel
                state={arriving.from}
                index={index}
                mirrored={mirrored}
                className={cn('absolute top-0', mirrored ? 'right-0' : 'left-0')}
              />
            ) : null}
          </span>
        </span>
      </li>
    );
  };

  return (
    <div
      ref={root}
      data-slot="connections-flow"
      data-layout={layout}
      className={cn('relative isolate overflow-hidden rounded-lg px-4 py-6', className)}
    >
      {glow ? (
        <div
          aria-hidden="true"
          data-slot="flow-glow"
          className="pointer-events-none absolute inset-0 -z-10 contrast-more:hidden"
          style={{ background: `radial-gradient(circle at ${hubCentre}, ${glow}, transparent 55%)` }}
        >
          <div
            className="grain-layer"
            style={{
              maskImage: `radial-gradient(circle at ${hubCentre}, #000, transparent 60%)`,
              WebkitMaskImage: `radial-gradient(circle at ${hubCentre}, #000, transparent 60%)`,
            }}
          />
        </div>
      ) : null}
      <svg
        ref={svg}
        aria-hidden="true"
        className="pointer-events-none absolute inset-0 size-full overflow-visible"
      >
        {paths.map((path) => {
          const arriving = arrivals.has(path.service) && motionAllowed();
          const stroke = path.state === 'attention' ? 'var(--warn)' : 'var(--ink)';
          const opacity = { connected: 0.24, attention: 0.55, connecting: 0.32, off: 0.2 }[path.state];
          const dashed = path.state === 'off' || path.state === 'connecting';
          return (
            <g key={path.service}>
              {arriving ? (
                arrivalPieces(path.curve).map((piece, r) => (
                  <path
                    key={r}
                    data-piece={path.index}
                    d={curveOutline(piece)}
                    fill="none"
                    stroke={stroke}
                    strokeWidth={1.25}
                    strokeLinecap="round"
                    opacity={0}
                  />
                ))
              ) : (
                <path
                  data-path={path.index}
                  d={path.outline}
                  fill="none"
                  stroke={stroke}
                  strokeWidth={1.25}
                  strokeLinecap="round"
                  strokeDasharray={dashed ? '2 5' : undefined}
                  opacity={opacity}
                  className={path.state === 'connecting' ? 'motion-safe:animate-pulse' : undefined}
                />
              )}
              {path.state === 'connected' && !arriving && motionAllowed()
                ? Array.from({ length: flowConstants.particles }, (_, j) => (
                    <g key={j} data-particle={path.index} style={{ opacity: 0 }}>
                      <circle r={4.5} fill="var(--ink)" opacity={0.12} />
                      <circle r={1.9} fill="var(--ink)" />
                    </g>
                  ))
                : null}
              {arriving ? (
                <g data-head={path.index} style={{ opacity: 0 }}>
                  <circle r={6} fill="var(--ink)" opacity={0.12} />
                  <circle r={2.3} fill="var(--ink)" />
                </g>
              ) : null}
            </g>
          );
        })}
      </svg>
      <ul
        aria-label={label}
        className="relative grid items-center gap-x-10 gap-y-4"
        style={{
          gridTemplateColumns: wide ? '1fr auto 1fr' : 'auto 1fr',
          gridTemplateRows: `repeat(${rows}, auto)`,
        }}
      >
        <li
          aria-hidden="true"
          className="relative flex items-center justify-center"
          style={{ gridColumn: wide ? '2' : '1', gridRow: `1 / span ${rows}` }}
        >
          <div ref={hubRef} className="relative inline-flex">
            <ServiceMark service="lumora" size={hubSize} decorative />
            <span
              data-flow-ring=""
              className="pointer-events-none absolute inset-0 rounded-xl border border-line-2 opacity-0"
            />
          </div>
        </li>
        {items.map(renderItem)}
      </ul>
    </div>
  );
}

function StateLabel({
  state,
  index,
  mirrored,
  current = false,
  className,
}: {
  state: FlowState;
  index: number;
  mirrored: boolean;
  current?: boolean;
  className?: string;
}) {
  return (
    <span
      {...(current ? { 'data-flow-state': index } : { 'data-flow-old-state': index, 'aria-hidden': true })}
      className={cn(
        'inline-flex items-center gap-1 whitespace-nowrap text-sm',
        mirrored && 'flex-row-reverse',
        state === 'connected' ? 'text-good' : state === 'attention' ? 'text-warn' : 'text-ink-3',
        className,
      )}
    >
      {state === 'connected' ? (
        <Check {...(current ? { 'data-flow-tick': index } : {})} aria-hidden="true" className="size-3.5" />
      ) : (
        <span
          aria-hidden="true"
          className={cn(
            'inline-block size-1.5 rounded-full',
            state === 'off' ? 'border border-current' : 'bg-current',
            state === 'connecting' && 'motion-safe:animate-pulse',
          )}
        />
      )}
      {flowStateLabels[state]}
    </span>
  );
}
