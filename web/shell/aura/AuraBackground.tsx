import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { motionAllowed, reducedMotionQuery } from '../../ui/motion';
import { useAtmosphere } from '../atmosphere';
import { GrainLayer } from '../band/AtmosphereBand';
import {
  auraCanvasSize,
  auraColours,
  auraLevels,
  auraMasks,
  auraMaxStep,
  auraStartTime,
  auraStillBackground,
  drainStops,
  easeFloor,
  edgeStops,
  nextFrameDelay,
  topStops,
  type AuraLevels,
  type Rgb,
} from './auraModel';
import { createAuraRenderer } from './auraRenderer';

export interface AuraBackgroundProps {
  /** Widths in CSS pixels from each edge over which the light stays full. */
  left?: number;
  right?: number;
  /** The distance of the aura's right edge from its container's right edge. */
  inset?: number;
  home?: boolean;
}

/** The moving light behind the assistant's page, or its still gradient where it cannot be drawn. */
export function AuraBackground(props: AuraBackgroundProps) {
  const { atmosphere } = useAtmosphere();
  if (atmosphere === 'off') return null;
  return <Aura hue={atmosphere} {...props} />;
}

interface Measure {
  width: number;
  height: number;
  ratio: number;
  chrome: number;
  levels: AuraLevels;
  colours: Rgb[];
}

function measure(host: HTMLElement, stage: HTMLElement, probe: HTMLElement): Measure {
  const style = getComputedStyle(host);
  const read = (t: string) => style.getPropertyValue(t);
  const box = stage.getBoundingClientRect();
  return {
    width: Math.max(1, box.width),
    height: Math.max(1, box.height),
    ratio: window.devicePixelRatio || 1,
    chrome: probe.offsetHeight || 48,
    levels: auraLevels(read),
    colours: auraColours(read),
  };
}

function Aura({ hue, left = 0, right = 0, inset = 0, home = false }: AuraBackgroundProps & { hue: string }) {
  const [mode, setMode] = useState<'gl' | 'css'>('gl');
  const [masks, setMasks] = useState<{ body: string; stage: string } | null>(null);
  const host = useRef<HTMLDivElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const probe = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const props = useRef({ left, right, home });
  props.current = { left, right, home };
  // Redraws after a change of the edges or the home level, from the running effect.
  const refresh = useRef<() => void>(() => {});

  useEffect(() => {
    const h = host.current;
    const s = stage.current;
    const p = probe.current;
    if (!h || !s || !p) return;
    let m = measure(h, s, p);
    const cleanups: (() => void)[] = [];
    const watchTheme = (onChange: () => void) => {
      const observer = new MutationObserver(onChange);
      observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
      const dark = window.matchMedia?.('(prefers-color-scheme: dark)');
      dark?.addEventListener?.('change', onChange);
      cleanups.push(() => {
        observer.disconnect();
        dark?.removeEventListener?.('change', onChange);
      });
    };
    const watchSize = (onChange: () => void) => {
      if (typeof ResizeObserver === 'undefined') return;
      const observer = new ResizeObserver(onChange);
      observer.observe(s);
      cleanups.push(() => observer.disconnect());
    };
    const targetFloor = () => (props.current.home ? m.levels.home : m.levels.floor);

    if (mode === 'css') {
      const layout = () => {
        m = measure(h, s, p);
        setMasks(
          auraMasks({
            left: props.current.left,
            right: props.current.right,
            chrome: m.chrome,
            height: m.height,
            levels: m.levels,
            floor: targetFloor(),
          }),
        );
      };
      layout();
      refresh.current = layout;
      watchSize(layout);
      watchTheme(layout);
      return () => cleanups.forEach((c) => c());
    }

    const c = canvas.current;
    const renderer = c ? createAuraRenderer(c, () => setMode('css')) : null;
    if (!c || !renderer) {
      setMode('css');
      return;
    }
    let time = auraStartTime;
    let floor = targetFloor();
    let last = 0;
    let raf = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let running = false;
    let visible = true;

    const size = () => {
      const { width, height } = auraCanvasSize(m.width, m.height, m.ratio);
      renderer.resize(width, height);
    };
    const draw = () =>
      renderer.draw({
        time,
        cssWidth: m.width,
        cssHeight: m.height,
        floor,
        colours: m.colours,
        edgeLeft: edgeStops(props.current.left, m.levels.tail),
        edgeRight: edgeStops(props.current.right, m.levels.tail),
        top: topStops(m.chrome),
        drain: drainStops(m.height),
      });
    const frame = (at: number) => {
      raf = 0;
      if (!running) return;
      const started = performance.now();
      const elapsed = last ? Math.min(auraMaxStep, (at - last) / 1000) : 0;
      last = at;
      time += elapsed;
      floor = easeFloor(floor, targetFloor(), elapsed);
      draw();
      timer = setTimeout(
        () => {
          raf = requestAnimationFrame(frame);
        },
        nextFrameDelay(performance.now() - started),
      );
    };
    const shouldRun = () =>
      motionAllowed() && visible && document.visibilityState !== 'hidden' && !renderer.lost;
    const stop = () => {
      running = false;
      if (raf) cancelAnimationFrame(raf);
      if (timer) clearTimeout(timer);
      raf = 0;
      timer = undefined;
    };
    const update = () => {
      if (shouldRun()) {
        if (running) return;
        running = true;
        last = 0;
        raf = requestAnimationFrame(frame);
      } else {
        stop();
        floor = targetFloor();
        draw();
      }
    };
    const relayout = () => {
      m = measure(h, s, p);
      size();
      if (!running) floor = targetFloor();
      draw();
    };
    size();
    draw();
    refresh.current = () => {
      if (!running) floor = targetFloor();
      draw();
    };
    watchSize(relayout);
    watchTheme(relayout);
    if (typeof IntersectionObserver !== 'undefined') {
      const io = new IntersectionObserver((entries) => {
        visible = entries[entries.length - 1]?.isIntersecting ?? visible;
        update();
      });
      io.observe(s);
      cleanups.push(() => io.disconnect());
    }
    const reduced = window.matchMedia?.(reducedMotionQuery);
    reduced?.addEventListener?.('change', update);
    document.addEventListener('visibilitychange', update);
    cleanups.push(() => {
      reduced?.removeEventListener?.('change', update);
      document.removeEventListener('visibilitychange', update);
    });
    update();
    return () => {
      stop();
      cleanups.forEach((fn) => fn());
      renderer.dispose();
    };
  }, [mode]);

  useEffect(() => {
    refresh.current();
  }, [left, right, home]);

  const hostStyle: CSSProperties = { right: inset, top: 'calc(-1 * (var(--chrome-top, 3rem) + 240px))' };
  const still = mode === 'css';
  return (
    <div
      ref={host}
      aria-hidden="true"
      className="vessa-aura"
      data-vessa-aura=""
      data-hue={hue}
      data-mode={mode}
      data-home={home ? '' : undefined}
      style={hostStyle}
    >
      <div
        ref={stage}
        className="vessa-aura-stage"
        style={still && masks ? { maskImage: masks.stage } : undefined}
      >
        <div
          className="vessa-aura-body"
          style={still ? { backgroundImage: auraStillBackground, maskImage: masks?.body } : undefined}
        >
          {still ? null : <canvas ref={canvas} />}
          <GrainLayer />
        </div>
      </div>
      <div ref={probe} className="vessa-aura-probe" />
    </div>
  );
}
