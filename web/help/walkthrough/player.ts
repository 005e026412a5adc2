// The walkthrough player: writes a film's markup into a host element and drives it, frame by
// frame, with style and class changes; cleans up after itself.
import { walkthroughContext, type WalkthroughValues } from './context';
import { walkthroughFlows } from './flows';
import {
  arcPoint,
  cameraCorner,
  chapterAt,
  chapterFraction,
  easeInOutCubic,
  easeInOutSine,
  flagOn,
  keyHintAt,
  lerp,
  parseKeyPlace,
  pressScale,
  rippleAt,
  ringAt,
  segmentAt,
  stageHeight,
  stageWidth,
  typedAt,
  widthFactor,
  type Place,
  type WalkthroughFlow,
} from './timeline';

export interface WalkthroughOptions extends WalkthroughValues {
  flow?: string | null;
  autoPlay?: boolean;
  loop?: boolean;
  onDone?: () => void;
}

export interface WalkthroughController {
  play(): void;
  pause(): void;
  goTo(chapter: number): void;
  seek(seconds: number): void;
  destroy(): void;
}

export const fallbackFlow = 'canvas-token';
const reducedMotion = '(prefers-reduced-motion: reduce)';
const hostClasses = ['wt', 'is-first', 'is-last', 'is-still', 'is-playing', 'is-ended', 'is-fresh'];

interface Geometry {
  x: number;
  y: number;
  w: number;
  h: number;
  radius: number;
  region: string | null;
}

const icons = {
  play: '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M8 5.5v13l10.5-6.5z" fill="currentColor"/></svg>',
  pause:
    '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M7 5h3.5v14H7zM13.5 5H17v14h-3.5z" fill="currentColor"/></svg>',
  replay:
    '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M12 5a7 7 0 1 1-6.6 4.7" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><path d="M4 4v5h5" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>',
  prev: '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M14.5 6l-6 6 6 6" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>',
  next: '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M9.5 6l6 6-6 6" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>',
  pointer:
    '<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true"><path d="M3 2l7.5 19 2.6-7.9L21 10.5z" fill="#111" stroke="#fff" stroke-width="1.6" stroke-linejoin="round"/></svg>',
};

const escapeText = (s: string) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function chrome(flow: WalkthroughFlow, scene: string): string {
  const seconds = Math.round(flow.end);
  const dots = flow.chapters
    .map(
      ([, , caption], i) =>
        `<button type="button" class="wt-dot" data-i="${i}" tabindex="-1" aria-label="Step ${i + 1} of ${flow.chapters.length}: ${escapeText(caption).replace(/"/g, '&quot;')}"><span class="wt-dot-fill"></span></button>`,
    )
    .join('');
  return `<div class="wt-screen">
<div class="wt-viewport" aria-hidden="true"><div class="wt-stage"><div class="wt-cam">${scene}<div class="wt-ring"></div><div class="wt-ripple"></div><div class="wt-cursor">${icons.pointer}</div></div><div class="wt-hud"><div class="wt-key"></div></div></div></div>
<button type="button" class="wt-poster"><span class="wt-poster-disc">${icons.play}${icons.replay}</span><span class="wt-poster-text">Play</span><span class="wt-poster-len">${seconds} sec</span></button>
</div>
<p class="wt-caption"></p>
<div class="wt-controls">
<button type="button" class="wt-prev" aria-label="Previous step">${icons.prev}</button>
<button type="button" class="wt-play" aria-label="Play"><span class="wt-i-play">${icons.play}</span><span class="wt-i-pause">${icons.pause}</span><span class="wt-i-replay">${icons.replay}</span></button>
<div class="wt-dots">${dots}</div>
<button type="button" class="wt-next" aria-label="Next step">${icons.next}</button>
<span class="wt-count"></span>
</div>`;
}

/** Creates a player over a host element and answers its controller. */
export function WalkthroughPlayer(
  host: HTMLElement,
  options: WalkthroughOptions = {},
): WalkthroughController {
  const id = options.flow && options.flow in walkthroughFlows ? options.flow : fallbackFlow;
  const flow = walkthroughFlows[id];
  const ctx = walkthroughContext(options);
  const typed = [...(flow.type?.(ctx) ?? [])].sort((a, b) => a[0] - b[0]);
  const { end, chapters } = flow;

  host.classList.add('wt', 'is-fresh');
  host.setAttribute('data-flow', id);
  host.setAttribute('role', 'group');
  host.setAttribute('aria-label', `${flow.title}. A ${Math.round(end)} second walkthrough with captions.`);
  host.innerHTML = chrome(flow, flow.scene(ctx));

  const q = <E extends Element = HTMLElement>(sel: string) => host.querySelector(sel) as E;
  const viewport = q('.wt-viewport');
  const stage = q('.wt-stage');
  const cam = q('.wt-cam');
  const ring = q('.wt-ring');
  const ripple = q('.wt-ripple');
  const cursor = q('.wt-cursor');
  const keyHint = q('.wt-key');
  const poster = q<HTMLButtonElement>('.wt-poster');
  const posterText = q('.wt-poster-text');
  const caption = q('.wt-caption');
  const playButton = q<HTMLButtonElement>('.wt-play');
  const prev = q<HTMLButtonElement>('.wt-prev');
  const next = q<HTMLButtonElement>('.wt-next');
  const count = q('.wt-count');
  const dots = [...host.querySelectorAll<HTMLButtonElement>('.wt-dot')];
  const fills = dots.map((d) => d.querySelector<HTMLElement>('.wt-dot-fill')!);

  const found = new Map<string, HTMLElement | null>();
  const keyed = (key: string) => {
    if (!found.has(key)) found.set(key, stage.querySelector<HTMLElement>(`[data-k="${key}"]`));
    return found.get(key)!;
  };
  const initialText = new Map<string, string>();
  for (const [, key] of typed) {
    if (initialText.has(key)) continue;
    const el = keyed(key);
    if (!el) continue;
    const text = el.textContent ?? '';
    initialText.set(key, text);
    if (text === '') el.textContent = '';
  }
  const regions = new Map<string, HTMLElement>();
  for (const el of stage.querySelectorAll<HTMLElement>('[data-scroll]')) regions.set(el.dataset.scroll!, el);

  const media = typeof window.matchMedia === 'function' ? window.matchMedia(reducedMotion) : null;
  let still = media?.matches ?? false;
  let time = 0;
  let playing = false;
  let ended = false;
  let touched = false;
  let systemPaused = false;
  let inView = true;
  let announced = false;
  let frame = 0;
  let lastStamp: number | null = null;
  let zoomFactor = 1;
  let chapterShown = -1;
  let destroyed = false;
  const written = new Map<Element, Map<string, string>>();
  const classes = new Map<string, boolean>();
  const geometry = new Map<string, Geometry>();
  const offsets = new Map<string, number>();

  const style = (el: HTMLElement, prop: string, value: string) => {
    let map = written.get(el);
    if (!map) written.set(el, (map = new Map()));
    if (map.get(prop) === value) return;
    map.set(prop, value);
    el.style.setProperty(prop, value);
  };
  const toggle = (el: Element, name: string, on: boolean, memo: string) => {
    if (classes.get(memo) === on) return;
    classes.set(memo, on);
    el.classList.toggle(name, on);
  };

  const measure = (key: string): Geometry => {
    const cached = geometry.get(key);
    if (cached) return cached;
    const el = keyed(key);
    let g: Geometry;
    if (!el) g = { x: stageWidth / 2, y: stageHeight / 2, w: 0, h: 0, radius: 8, region: null };
    else {
      let x = 0;
      let y = 0;
      let at: HTMLElement | null = el;
      while (at && at !== stage) {
        x += at.offsetLeft;
        y += at.offsetTop;
        at = at.offsetParent as HTMLElement | null;
      }
      const radius = parseFloat(getComputedStyle(el).borderTopLeftRadius) || 6;
      const region = (el.closest('[data-scroll]') as HTMLElement | null)?.dataset.scroll ?? null;
      g = { x, y, w: el.offsetWidth, h: el.offsetHeight, radius, region };
    }
    geometry.set(key, g);
    return g;
  };
  /** An element's box where it stands now, less the scroll of its region. */
  const boxOf = (key: string) => {
    const g = measure(key);
    const shift = g.region ? (offsets.get(g.region) ?? 0) : 0;
    return { ...g, y: g.y - shift };
  };
  const pointOf = (place: Place): [number, number] => {
    if (place === 'centre') return [stageWidth / 2, stageHeight / 2];
    if (typeof place !== 'string') return [place[0], place[1]];
    const { key, fx, fy } = parseKeyPlace(place);
    const b = boxOf(key);
    return [b.x + b.w * fx, b.y + b.h * fy];
  };
  const cursorAt = (t: number): [number, number] => {
    const s = segmentAt(flow.cursor, t);
    const a = pointOf(s.from);
    if (s.progress >= 1) return pointOf(s.to);
    return arcPoint(a, pointOf(s.to), s.progress);
  };

  function drawChapter(t: number, animateCaption: boolean) {
    const at = chapterAt(chapters, t);
    if (at !== chapterShown) {
      chapterShown = at;
      caption.textContent = chapters[at][2];
      if (animateCaption && !still) {
        caption.classList.remove('is-in');
        void caption.offsetWidth;
        caption.classList.add('is-in');
      }
      count.textContent = `Step ${at + 1} of ${chapters.length}`;
      dots.forEach((d, i) => {
        if (i === at) d.setAttribute('aria-current', 'step');
        else d.removeAttribute('aria-current');
        d.tabIndex = i === at ? 0 : -1;
      });
      host.classList.toggle('is-first', at === 0);
      host.classList.toggle('is-last', at === chapters.length - 1);
    }
    const fraction = still ? 1 : chapterFraction(chapters, at, t, end);
    fills.forEach((f, i) =>
      style(f, 'transform', `scaleX(${i < at ? 1 : i > at ? 0 : +fraction.toFixed(4)})`),
    );
  }

  function draw(t: number) {
    for (const [name, intervals] of Object.entries(flow.flags)) {
      const on = flagOn(intervals, t);
      const dot = name.indexOf('.');
      if (dot < 0) toggle(stage, `on-${name}`, on, name);
      else {
        const el = keyed(name.slice(0, dot));
        if (el) toggle(el, name.slice(dot + 1), on, name);
      }
    }
    for (const [name, frames] of Object.entries(flow.scroll ?? {})) {
      const s = segmentAt(frames, t);
      const offset = Math.round(lerp(s.from, s.to, easeInOutCubic(s.progress)) * 10) / 10;
      offsets.set(name, offset);
      const region = regions.get(name);
      if (region) style(region, 'transform', `translateY(${-offset}px)`);
    }
    const texts = typedAt(typed, t);
    for (const [key, first] of initialText) {
      const el = keyed(key);
      if (!el) continue;
      const text = texts.get(key) ?? first;
      if (el.textContent !== text) el.textContent = text;
    }

    const c = segmentAt(
      flow.cam.map(([time, zoom, place, d]) => [time, { zoom, place }, d] as const),
      t,
    );
    const e = easeInOutSine(c.progress);
    const a = pointOf(c.from.place);
    const b = pointOf(c.to.place);
    const zoom = 1 + (lerp(c.from.zoom, c.to.zoom, e) - 1) * zoomFactor;
    const [cx, cy] = cameraCorner([lerp(a[0], b[0], e), lerp(a[1], b[1], e)], zoom);
    style(
      cam,
      'transform',
      `scale(${zoom.toFixed(4)}) translate(${(-cx).toFixed(1)}px, ${(-cy).toFixed(1)}px)`,
    );

    const [px, py] = cursorAt(t);
    style(
      cursor,
      'transform',
      `translate(${px.toFixed(1)}px, ${py.toFixed(1)}px) scale(${pressScale(flow.clicks, t).toFixed(3)})`,
    );

    const r = rippleAt(flow.clicks, t);
    if (r) {
      const [rx, ry] = cursorAt(r.click);
      style(
        ripple,
        'transform',
        `translate(${rx.toFixed(1)}px, ${ry.toFixed(1)}px) scale(${r.scale.toFixed(3)})`,
      );
      style(ripple, 'opacity', r.opacity.toFixed(3));
    } else style(ripple, 'opacity', '0');

    const g = ringAt(flow.rings, t);
    if (g) {
      const box = boxOf(g.key);
      style(ring, 'left', `${box.x - 5}px`);
      style(ring, 'top', `${box.y - 5}px`);
      style(ring, 'width', `${box.w + 10}px`);
      style(ring, 'height', `${box.h + 10}px`);
      style(ring, 'border-radius', `${box.radius + 5}px`);
      style(ring, 'transform', `scale(${g.scale.toFixed(3)})`);
      style(ring, 'opacity', g.strength.toFixed(3));
    } else style(ring, 'opacity', '0');

    const k = keyHintAt(flow.keys, t);
    if (k) {
      if (keyHint.textContent !== k.label) keyHint.textContent = k.label;
      style(keyHint, 'opacity', k.opacity.toFixed(3));
      style(keyHint, 'transform', `translate(-50%, ${k.rise.toFixed(1)}px)`);
    } else style(keyHint, 'opacity', '0');

    drawChapter(t, true);
  }

  function drawControls() {
    host.classList.toggle('is-playing', playing);
    host.classList.toggle('is-ended', ended);
    host.classList.toggle('is-fresh', !touched);
    host.classList.toggle('is-still', still);
    playButton.setAttribute('aria-label', playing ? 'Pause' : ended ? 'Replay' : 'Play');
    posterText.textContent = ended ? 'Replay' : 'Play';
    const at = chapterAt(chapters, time);
    prev.disabled = at === 0;
    next.disabled = at === chapters.length - 1;
  }

  const announce = () => {
    if (announced) return;
    announced = true;
    caption.setAttribute('aria-live', 'polite');
  };

  const tick = (stamp: number) => {
    frame = 0;
    if (!playing) return;
    const dt = lastStamp === null ? 0 : Math.min(0.1, Math.max(0, (stamp - lastStamp) / 1000));
    lastStamp = stamp;
    time += dt;
    if (time >= end) {
      if (options.loop) time = 0;
      else {
        time = end;
        draw(time);
        playing = false;
        ended = true;
        drawControls();
        options.onDone?.();
        return;
      }
    }
    draw(time);
    frame = requestAnimationFrame(tick);
  };

  function play() {
    if (still || destroyed) return;
    if (ended || time >= end) {
      time = 0;
      ended = false;
      draw(0);
    }
    touched = true;
    systemPaused = false;
    if (!playing) {
      playing = true;
      lastStamp = null;
      frame = requestAnimationFrame(tick);
    }
    drawControls();
  }

  function pause(bySystem = false) {
    if (!playing) return;
    playing = false;
    systemPaused = bySystem;
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    drawControls();
  }

  const ownEnd = (i: number) => chapters[i][1];

  function goTo(index: number) {
    const i = Math.min(chapters.length - 1, Math.max(0, Math.floor(Number(index) || 0)));
    ended = false;
    time = still ? ownEnd(i) : chapters[i][0];
    draw(time);
    if (still) drawControls();
    else play();
  }

  function fit(measured?: number) {
    const width = measured || viewport.clientWidth || stageWidth;
    style(stage, 'transform', `scale(${(width / stageWidth).toFixed(5)})`);
    zoomFactor = widthFactor(width);
    draw(time);
  }

  const enterStill = () => {
    pause();
    systemPaused = false;
    time = ownEnd(chapterAt(chapters, time));
    chapterShown = -1;
    draw(time);
    drawControls();
  };

  const onMotion = () => {
    const now = media?.matches ?? false;
    if (now === still) return;
    still = now;
    if (still) enterStill();
    else {
      draw(time);
      drawControls();
    }
  };

  const pageVisible = () => document.visibilityState !== 'hidden';
  const onVisibility = () => {
    if (!pageVisible()) {
      if (playing) pause(true);
    } else if (systemPaused && inView) play();
  };

  const observe = (entries: IntersectionObserverEntry[]) => {
    const entry = entries[entries.length - 1];
    const nowIn = entry.isIntersecting && entry.intersectionRatio >= 0.35;
    if (nowIn === inView) return;
    inView = nowIn;
    if (inView) {
      if (systemPaused || (options.autoPlay && !touched && !still && pageVisible())) play();
    } else if (playing) pause(true);
  };

  // Controls.
  const onPlay = () => {
    announce();
    if (playing) pause();
    else play();
  };
  const onPoster = () => {
    announce();
    play();
  };
  const onPrev = () => {
    announce();
    goTo(chapterAt(chapters, time) - 1);
  };
  const onNext = () => {
    announce();
    goTo(chapterAt(chapters, time) + 1);
  };
  playButton.addEventListener('click', onPlay);
  poster.addEventListener('click', onPoster);
  prev.addEventListener('click', onPrev);
  next.addEventListener('click', onNext);
  dots.forEach((dot, i) => {
    dot.addEventListener('click', () => {
      announce();
      goTo(i);
    });
    dot.addEventListener('keydown', (e) => {
      const at = chapterAt(chapters, time);
      const to =
        e.key === 'ArrowRight'
          ? at + 1
          : e.key === 'ArrowLeft'
            ? at - 1
            : e.key === 'Home'
              ? 0
              : e.key === 'End'
                ? chapters.length - 1
                : null;
      if (to === null) return;
      e.preventDefault();
      announce();
      goTo(to);
      dots[chapterAt(chapters, time)]?.focus();
    });
  });

  media?.addEventListener('change', onMotion);
  document.addEventListener('visibilitychange', onVisibility);
  const resizer =
    typeof ResizeObserver === 'function'
      ? new ResizeObserver((entries) => fit(entries[entries.length - 1]?.contentRect.width))
      : null;
  resizer?.observe(viewport);
  const intersection =
    typeof IntersectionObserver === 'function'
      ? new IntersectionObserver(observe, { threshold: [0, 0.35, 0.6] })
      : null;
  if (intersection) {
    inView = false;
    intersection.observe(viewport);
  }
  void document.fonts?.ready.then(() => {
    if (destroyed) return;
    geometry.clear();
    draw(time);
  });

  if (still) time = ownEnd(0);
  drawControls();
  fit();
  if (options.autoPlay && inView && !still) play();

  return {
    play() {
      announce();
      play();
    },
    pause: () => pause(),
    goTo(i) {
      announce();
      goTo(i);
    },
    seek(seconds) {
      pause();
      touched = true;
      ended = false;
      const s = Number(seconds);
      time = Math.min(end, Math.max(0, Number.isFinite(s) ? s : 0));
      draw(time);
      drawControls();
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      playing = false;
      if (frame) cancelAnimationFrame(frame);
      resizer?.disconnect();
      intersection?.disconnect();
      media?.removeEventListener('change', onMotion);
      document.removeEventListener('visibilitychange', onVisibility);
      host.innerHTML = '';
      host.classList.remove(...hostClasses);
      for (const name of ['data-flow', 'role', 'aria-label']) host.removeAttribute(name);
    },
  };
}
