// The app started without the web driver, with WebKit's remote inspector served on the loopback,
// and its main window's page driven through the inspector's protocol: what the driver cannot do,
// such as a garbage collection on demand and the web process's memory by kind. The driver and
// the inspector server cannot run in one app, so this is a second way to start it. Needs Node's
// WebSocket (`node --experimental-websocket` before Node 22).
import { spawn } from 'node:child_process';

import { freePort, freshHome, hostBinary } from '../tests/e2e/webdriver.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The inspector's pages by address, and the socket path of each, from its list of targets. */
async function targets(origin) {
  const html = await (await fetch(origin)).text();
  const out = [];
  const row = /class="targeturl">([^<]*)<\/div>.*?(\/socket\/\d+\/\d+\/WebPage)/g;
  for (let m; (m = row.exec(html));) out.push({ url: m[1], socket: m[2] });
  return out;
}

/** Starts the app in a fresh home and connects to the page of its main window. */
export async function inspectApp({ home = freshHome(), env = {} } = {}) {
  if (typeof WebSocket !== 'function') throw new Error('run node with --experimental-websocket');
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  // --automation turns on the page's developer extras, without which it cannot be inspected.
  const app = spawn(hostBinary, ['--automation'], {
    env: { ...process.env, ...home, ...env, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
    stdio: 'ignore',
  });
  let main;
  for (let i = 0; i < 200 && !main; i++) {
    await sleep(100);
    main = await targets(origin).then(
      (list) => list.find((t) => /^lumora:\/\/localhost\/(index\.html)?(#.*)?$/.test(t.url)),
      () => undefined,
    );
  }
  if (!main) {
    app.kill();
    throw new Error('the app did not offer its main window to the inspector');
  }
  const ws = new WebSocket(`ws://127.0.0.1:${port}${main.socket}`);
  const pending = new Map();
  const listeners = new Set();
  let next = 0;
  let target;
  let found;
  const ready = new Promise((resolve) => (found = resolve));
  ws.onmessage = (ev) => {
    const m = JSON.parse(ev.data);
    // A reload makes a new page target; commands go to the newest.
    if (m.method === 'Target.targetCreated' && m.params.targetInfo.type === 'page') {
      target = m.params.targetInfo.targetId;
      found();
    } else if (m.method === 'Target.dispatchMessageFromTarget') {
      const inner = JSON.parse(m.params.message);
      if (inner.id !== undefined && pending.has(inner.id)) {
        pending.get(inner.id)(inner);
        pending.delete(inner.id);
      } else if (inner.method) for (const l of listeners) l(inner);
    }
  };
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = () => reject(new Error('the inspector refused the connection'));
  });
  await ready;

  /** Sends one command to the page and answers its result, or throws its error. */
  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, (m) =>
        m.error ? reject(new Error(`${method}: ${m.error.message}`)) : resolve(m.result),
      );
      const message = JSON.stringify({ id, method, params });
      ws.send(
        JSON.stringify({
          id: ++next,
          method: 'Target.sendMessageToTarget',
          params: { targetId: target, message },
        }),
      );
    });

  /** The value of an expression in the page, awaited when it is a promise. */
  const evaluate = async (expression) => {
    const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.wasThrown) throw new Error(`${expression}: ${r.result.description}`);
    return r.result.value;
  };

  const waitFor = async (expression, ms = 20_000) => {
    const end = Date.now() + ms;
    for (;;) {
      if (await evaluate(`!!(${expression})`).catch(() => false)) return;
      if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
      await sleep(100);
    }
  };

  /** The web process's memory by kind (bytes), as the inspector's memory timeline counts it. */
  const memory = async () => {
    const update = new Promise((resolve) => {
      const l = (m) => {
        if (m.method !== 'Memory.trackingUpdate') return;
        listeners.delete(l);
        resolve(Object.fromEntries(m.params.event.categories.map((c) => [c.type, c.size])));
      };
      listeners.add(l);
    });
    await send('Memory.startTracking');
    const kinds = await update;
    await send('Memory.stopTracking');
    return kinds;
  };

  await send('Heap.enable');
  await send('Memory.enable');

  return {
    app,
    home,
    send,
    evaluate,
    waitFor,
    memory,
    /** A full collection of the page's script heap. */
    collect: () => send('Heap.gc'),
    stop() {
      ws.close();
      app.kill();
    },
  };
}
