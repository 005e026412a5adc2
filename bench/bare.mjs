// A bare WebKitGTK window (the system's MiniBrowser) under WebKitWebDriver, the baseline the
// app's figures are set beside.
import { spawn } from 'node:child_process';

import { freePort } from '../tests/e2e/webdriver.mjs';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

async function request(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
  return json.value;
}

/** Starts a browser under the driver: the bare window unless another binary is given. */
export async function startBare({ binary = miniBrowser, env = process.env } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      await fetch(base + '/status');
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  const launchedAt = Date.now();
  const { sessionId } = await request(base, 'POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
    },
  });
  const at = `/session/${sessionId}`;
  return {
    driver,
    launchedAt,
    navigate: (url) => request(base, 'POST', `${at}/url`, { url }),
    /** Sizes the window so its page gets `width` × `height`, whatever the browser's own bars take. */
    async sizeView({ width, height }) {
      await request(base, 'POST', `${at}/window/rect`, { width, height });
      const [w, h] = await this.eval('[innerWidth, innerHeight]');
      await request(base, 'POST', `${at}/window/rect`, { width: 2 * width - w, height: 2 * height - h });
    },
    eval: (expr) => request(base, 'POST', `${at}/execute/sync`, { script: `return (${expr});`, args: [] }),
    /** Runs an async function body in the page, as the app's session does. */
    run: (body) =>
      request(base, 'POST', `${at}/execute/async`, {
        script: `const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ __error: String(e && e.message || e) }));`,
        args: [],
      }),
    async stop() {
      await request(base, 'DELETE', at).catch(() => {});
      driver.kill();
    },
  };
}
