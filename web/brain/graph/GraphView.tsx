// The Graph tab's canvas: the force layout stepped frame by frame, drawn, and steered by pointer
// and wheel.
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { Button, EmptyState, Skeleton, useMotionAllowed } from '../../ui';
import { drawGraph, labelledNodes, readColours } from './draw';
import {
  createLayout,
  defaultCanvas,
  fitView,
  settledAlpha,
  stepLayout,
  type GraphSimulation,
} from './layout';
import {
  canvasTitle,
  graphCaption,
  graphLabel,
  graphLimits,
  groupCounts,
  type Graph,
  type GraphNode,
} from './model';
import { nodeAt, pointerDown, pointerMove, pointerUp, wheel, type PointerState } from './pointer';

export interface GraphViewProps {
  graph: Graph | null;
  loading: boolean;
  error: string | null;
  hasVault: boolean;
  openPath: string | null;
  onOpen: (path: string) => void;
  onRetry: () => void;
}

export function GraphView({ graph, loading, error, hasVault, openPath, onOpen, onRetry }: GraphViewProps) {
  if (!hasVault)
    return (
      <EmptyState
        title="No graph yet"
        body="Choose your notes folder in Settings to see your notes as a graph."
      />
    );
  if (error)
    return (
      <div role="alert" className="flex flex-col items-start gap-2 p-4">
        <p>The graph could not be built</p>
        <p className="text-sm text-ink-2">{error}</p>
        <Button variant="outline" size="sm" onClick={onRetry}>
          Retry
        </Button>
      </div>
    );
  if (loading || !graph)
    return (
      <div aria-busy="true" className="flex flex-col gap-2 p-4">
        <Skeleton className="h-[460px] w-full" />
        <Skeleton className="h-4 w-2/3" />
      </div>
    );
  if (graph.nodes.length === 0)
    return (
      <EmptyState
        title="Nothing linked yet"
        body="Add a wikilink between two of your notes and they show up here."
      />
    );
  return <GraphCanvas graph={graph} openPath={openPath} onOpen={onOpen} />;
}

function Clusters({ graph }: { graph: Graph }) {
  const counts = groupCounts(graph);
  const shown = graph.groups.slice(0, graphLimits.clusters);
  const more = graph.groups.length - shown.length;
  return (
    <p className="flex flex-wrap gap-x-3 gap-y-1 text-sm text-ink-2">
      <span className="text-ink-3">Clusters</span>
      {shown.map((g) => (
        <span key={g} className="font-mono">
          {g.toUpperCase()} <span className="text-ink-3">{counts.get(g)}</span>
        </span>
      ))}
      {more > 0 ? <span>{more} more</span> : null}
    </p>
  );
}

function GraphCanvas({
  graph,
  openPath,
  onOpen,
}: {
  graph: Graph;
  openPath: string | null;
  onOpen: (path: string) => void;
}) {
  const motion = useMotionAllowed();
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const size = useRef<{ width: number; height: number; ratio: number }>({
    width: defaultCanvas.width,
    height: defaultCanvas.height,
    ratio: 1,
  });
  const sim = useRef<GraphSimulation | null>(null);
  const pointer = useRef<PointerState>({ view: { x: 0, y: 0, k: 1 }, press: null, steered: false });
  const fitted = useRef(false);
  const settledRef = useRef(false);
  const hoverRef = useRef<string | null>(null);
  const openRef = useRef(openPath);
  const onOpenRef = useRef(onOpen);
  const [settling, setSettling] = useState(true);
  const [hover, setHover] = useState<{ node: GraphNode; x: number; y: number } | null>(null);
  const labelled = useMemo(() => labelledNodes(graph), [graph]);
  const redraw = useRef<() => void>(() => undefined);

  openRef.current = openPath;
  onOpenRef.current = onOpen;

  redraw.current = () => {
    const c = canvas.current;
    const ctx = c?.getContext('2d');
    if (!c || !ctx) return;
    // With reduced motion the graph shows only once it has settled.
    if (!motion && !settledRef.current) return;
    drawGraph(ctx, graph, pointer.current.view, size.current, readColours(c), {
      open: openRef.current,
      hover: hoverRef.current,
      labelled,
    });
  };

  // Measure the canvas and keep it sized to its box at the device pixel ratio, at most 2.
  useEffect(() => {
    const el = box.current;
    const c = canvas.current;
    if (!el || !c) return;
    const measure = () => {
      const width = Math.round(el.clientWidth) || defaultCanvas.width;
      const height = defaultCanvas.height;
      const ratio = Math.min(2, window.devicePixelRatio || 1);
      size.current = { width, height, ratio };
      c.width = Math.round(width * ratio);
      c.height = Math.round(height * ratio);
      c.style.width = `${width}px`;
      c.style.height = `${height}px`;
      redraw.current();
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    const theme = new MutationObserver(() => redraw.current());
    theme.observe(document.documentElement, { attributes: true });
    return () => {
      observer?.disconnect();
      theme.disconnect();
    };
  }, []);

  // A new graph restarts the layout.
  useEffect(() => {
    const { width, height } = size.current;
    const s = createLayout(graph, width, height);
    sim.current = s;
    settledRef.current = false;
    setSettling(true);
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let live = true;
    const settle = () => {
      settledRef.current = true;
      setSettling(false);
      if (!fitted.current && !pointer.current.steered) {
        fitted.current = true;
        pointer.current = {
          ...pointer.current,
          view: fitView(graph.nodes, size.current.width, size.current.height),
        };
      }
      redraw.current();
    };
    const step = () => {
      if (!live) return;
      const done = stepLayout(s);
      if (done) settle();
      else if (motion) {
        redraw.current();
        frame = requestAnimationFrame(step);
      } else timer = setTimeout(step, 0);
    };
    if (motion) frame = requestAnimationFrame(step);
    else timer = setTimeout(step, 0);
    return () => {
      live = false;
      cancelAnimationFrame(frame);
      if (timer) clearTimeout(timer);
      s.stop();
    };
  }, [graph, motion]);

  useEffect(() => {
    redraw.current();
  }, [openPath, labelled]);

  // The wheel is listened to directly so the page does not scroll while zooming.
  useEffect(() => {
    const c = canvas.current;
    if (!c) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const r = c.getBoundingClientRect();
      pointer.current = wheel(pointer.current, e.clientX - r.left, e.clientY - r.top, e.deltaY);
      redraw.current();
    };
    c.addEventListener('wheel', onWheel, { passive: false });
    return () => c.removeEventListener('wheel', onWheel);
  }, []);

  const at = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top] as const;
  };
  const byId = (id: string) => graph.nodes.find((n) => n.id === id);
  const nudge = (node: GraphNode, x: number, y: number) => {
    node.fx = x;
    node.fy = y;
    const s = sim.current;
    if (!s) return;
    if (motion) {
      if (s.alpha() < 0.12) s.alpha(0.12);
      s.tick();
      if (s.alpha() > settledAlpha && settledRef.current) {
        settledRef.current = false;
        setSettling(true);
        const resume = () => {
          if (sim.current !== s) return;
          if (stepLayout(s)) {
            settledRef.current = true;
            setSettling(false);
          } else requestAnimationFrame(resume);
          redraw.current();
        };
        requestAnimationFrame(resume);
      }
    } else {
      node.x = x;
      node.y = y;
    }
  };

  const onPointerDown = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const [px, py] = at(e);
    const hit = nodeAt(graph.nodes, pointer.current.view, px, py);
    const [next, effect] = pointerDown(pointer.current, hit, px, py);
    pointer.current = next;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    if (effect.kind === 'pin') {
      const n = byId(effect.id);
      if (n) {
        n.fx = effect.x;
        n.fy = effect.y;
      }
    }
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const [px, py] = at(e);
    const [next, effect] = pointerMove(pointer.current, px, py);
    pointer.current = next;
    if (effect.kind === 'drag') {
      const n = byId(effect.id);
      if (n) nudge(n, effect.x, effect.y);
    }
    if (!next.press) {
      const hit = nodeAt(graph.nodes, next.view, px, py);
      const id = hit?.id ?? null;
      e.currentTarget.style.cursor = hit ? 'pointer' : 'grab';
      if (id !== hoverRef.current) {
        hoverRef.current = id;
        redraw.current();
      }
      setHover(hit ? { node: hit, x: px, y: py } : null);
    } else redraw.current();
  };
  const onPointerUp = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const [next, effect] = pointerUp(pointer.current);
    pointer.current = next;
    e.currentTarget.releasePointerCapture?.(e.pointerId);
    if (effect.kind === 'open' || effect.kind === 'release') {
      const n = byId(effect.id);
      if (n) {
        n.fx = null;
        n.fy = null;
      }
      if (effect.kind === 'open') onOpenRef.current(effect.id);
    }
    redraw.current();
  };
  const onLeave = () => {
    if (pointer.current.press) return;
    hoverRef.current = null;
    setHover(null);
    redraw.current();
  };

  return (
    <div className="flex flex-col gap-2">
      <div ref={box} className="relative w-full overflow-hidden rounded-md border border-line">
        <canvas
          ref={canvas}
          role="img"
          aria-label={graphLabel(graph)}
          data-testid="note-graph"
          className="block touch-none"
          style={{ cursor: 'grab' }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerUp}
          onPointerLeave={onLeave}
        />
        {hover ? (
          <span
            className="pointer-events-none absolute rounded bg-surface px-1.5 py-0.5 text-xs text-ink shadow-thumb"
            style={{ left: hover.x + 12, top: hover.y + 8 }}
          >
            {canvasTitle(hover.node.title)}
          </span>
        ) : null}
      </div>
      <p className="text-sm text-ink-2" data-testid="graph-caption">
        {graphCaption(graph, settling)}
      </p>
      <Clusters graph={graph} />
    </div>
  );
}
