// The notes graph's frame rate in Chromium: the built page with a stand-in shell whose notes
// folder holds 2,000 generated notes, the Graph tab left to settle, then zoomed in and out by its
// own wheel handler once a frame; beside a bare canvas of the same size drawing the same circles
// and lines where the layout puts them, zoomed the same way. The frame rate is not held to the
// display's, so the figures show how far each is from the 60 frames a second of a usual screen.
// No display needed.
import { serveDist, launchChromium } from '../tests/e2e/browser.mjs';
import { graphFiles, graphFolder, graphModules, graphUnits } from './graphFolder.mjs';
import { standInShell } from './standInShell.mjs';

const count = 2000;
const measureMs = 4000;
// Runs in the page: calls redraw once a frame for the given time and answers the frame rate and
// the script time of each redraw.
async function framesWhile(ms, redraw) {
  const times = [];
  await new Promise((r) => requestAnimationFrame(r));
  const start = performance.now();
  let frames = 0;
  while (performance.now() - start < ms) {
    await new Promise((r) => requestAnimationFrame(r));
    const t = performance.now();
    redraw(frames);
    times.push(performance.now() - t);
    frames++;
  }
  times.sort((a, b) => a - b);
  return {
    fps: frames / ((performance.now() - start) / 1000),
    mean: times.reduce((a, b) => a + b, 0) / times.length,
    p95: times[Math.floor(times.length * 0.95)],
  };
}

// Twelve wheel steps in, twelve out, around the canvas centre: the page's own handler redraws.
function zoomGraph(framesWhile, ms) {
  const c = document.querySelector('canvas[data-testid="note-graph"]');
  const r = c.getBoundingClientRect();
  return framesWhile(ms, (i) =>
    c.dispatchEvent(
      new WheelEvent('wheel', {
        deltaY: Math.floor(i / 12) % 2 ? 100 : -100,
        clientX: r.left + r.width / 2,
        clientY: r.top + r.height / 2,
        bubbles: true,
        cancelable: true,
      }),
    ),
  );
}

// The same circles and lines, where the layout puts them, on a plain canvas of the same size,
// zoomed the same way: the ground, each line stroked, each circle filled; no rings, no text.
function bareCanvas(framesWhile, ms, width, height, { circles, lines, view }) {
  const ratio = Math.min(2, devicePixelRatio || 1);
  const c = document.createElement('canvas');
  c.width = width * ratio;
  c.height = height * ratio;
  c.style.width = `${width}px`;
  c.style.height = `${height}px`;
  document.body.append(c);
  const ctx = c.getContext('2d');
  return framesWhile(ms, (i) => {
    const step = 1.12 ** (i % 24 < 12 ? i % 12 : 12 - (i % 12));
    const k = view.k * step;
    const x = width / 2 - step * (width / 2 - view.x);
    const y = height / 2 - step * (height / 2 - view.y);
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.fillStyle = '#F5F5F5';
    ctx.fillRect(0, 0, width, height);
    ctx.setTransform(ratio * k, 0, 0, ratio * k, ratio * x, ratio * y);
    ctx.lineWidth = 1 / k;
    ctx.strokeStyle = '#E4E4E4';
    for (const [ax, ay, bx, by] of lines) {
      ctx.beginPath();
      ctx.moveTo(ax, ay);
      ctx.lineTo(bx, by);
      ctx.stroke();
    }
    ctx.fillStyle = '#4A4A4A';
    for (const [cx, cy, r] of circles) {
      ctx.beginPath();
      ctx.arc(cx, cy, r / k, 0, 2 * Math.PI);
      ctx.fill();
    }
  });
}

/** The settled layout of the same folder on a canvas of this size, worked out in Node. */
async function settledLayout(width, height) {
  const { buildGraph, createLayout, fitView, nodeRadius, settledAlpha } = await graphModules();
  const graph = buildGraph(graphFolder(count), graphUnits);
  const sim = createLayout(graph, width, height);
  while (sim.alpha() > settledAlpha) sim.tick();
  return {
    circles: graph.nodes.map((n) => [n.x, n.y, nodeRadius(n.degree)]),
    lines: graph.links.map(({ source: a, target: b }) => [a.x, a.y, b.x, b.y]),
    view: fitView(graph.nodes, width, height),
  };
}

// The call as source, so the frame loop goes along with it and the page's policy is not asked to
// allow evaluated code.
const inPage = (fn, ...args) => `(${fn})(${framesWhile}, ${args.map((a) => JSON.stringify(a)).join(', ')})`;

const server = await serveDist();
const browser = await launchChromium(['--disable-gpu', '--disable-frame-rate-limit', '--disable-gpu-vsync']);
const rows = [];
try {
  for (const deviceScaleFactor of [1, 2]) {
    const context = await browser.newContext({ viewport: { width: 1360, height: 1000 }, deviceScaleFactor });
    await context.addInitScript(standInShell(graphFiles(count)));
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    const opened = performance.now();
    await page.goto(`${server.origin}/index.html#/brain?tab=graph`);
    const caption = page.getByTestId('graph-caption');
    await caption.waitFor({ timeout: 60_000 });
    await page.waitForFunction(
      () => !document.querySelector('[data-testid="graph-caption"]').textContent.includes('Settling'),
      null,
      { timeout: 120_000 },
    );
    const settled = performance.now() - opened;
    const label = await page.getByTestId('note-graph').getAttribute('aria-label');
    const [, nodes, links] = /(\d+) notes, (\d+) links/.exec(label).map(Number);
    const box = await page.getByTestId('note-graph').boundingBox();
    const graph = await page.evaluate(inPage(zoomGraph, measureMs));

    const bare = await browser.newPage({ viewport: { width: 1360, height: 1000 }, deviceScaleFactor });
    await bare.setContent('<!doctype html><body style="margin:0">');
    const [width, height] = [Math.round(box.width), Math.round(box.height)];
    const layout = await settledLayout(width, height);
    const baseline = await bare.evaluate(inPage(bareCanvas, measureMs, width, height, layout));
    baseline.name = `bare canvas (${layout.circles.length} circles, ${layout.lines.length} lines)`;
    await bare.close();
    await context.close();
    if (problems.length) throw new Error(`the page failed: ${problems.join('; ')}`);
    rows.push({ deviceScaleFactor, settled, nodes, links, box, graph, baseline });
  }
} finally {
  await browser.close();
  await server.close();
}

const f = (x) => x.toFixed(1);
for (const r of rows) {
  console.log(
    `${count.toLocaleString('en')} notes (${r.nodes} drawn, ${r.links} links) on a ${Math.round(r.box.width)} x ${Math.round(r.box.height)} canvas at ${r.deviceScaleFactor}x, settled ${(r.settled / 1000).toFixed(1)} s after opening the page`,
  );
  for (const [name, x] of [
    ['graph', r.graph],
    [r.baseline.name, r.baseline],
  ])
    console.log(
      `  ${name.padEnd(40)}${f(x.fps).padStart(7)} fps   script a frame ${f(x.mean)} ms (95th ${f(x.p95)} ms)`,
    );
  console.log(`  ${(r.graph.fps / r.baseline.fps).toFixed(2)} x the bare canvas; goal >= 60 fps`);
}
