// The built web layer in a real browser: dist/ served on 127.0.0.1 with the app's security policy
// and its fallbacks to index.html, driven by playwright-core in the system's Chromium.
import { after, before } from 'node:test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const root = resolve(import.meta.dirname, '..', '..');
export const distDir = process.env.LUMORA_DIST_DIR ?? join(root, 'dist');

/** The policy the app serves its pages with, read from the compiled-in configuration. */
export function appPolicy() {
  const header = readFileSync(join(root, 'config', 'app_config.hpp'), 'utf8');
  const decl = /kSecurityPolicy\s*=\s*((?:\s*"(?:[^"\\]|\\.)*")+)\s*;/.exec(header);
  if (!decl) throw new Error('kSecurityPolicy not found in config/app_config.hpp');
  return [...decl[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]).join('');
}

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain',
  '.json': 'application/json',
};

const isFile = (p) => existsSync(p) && statSync(p).isFile();

/** Serves dist/ the way the app's scheme does: the path, then .html, /index.html, then index.html. */
export async function serveDist(dir = distDir) {
  if (!isFile(join(dir, 'index.html')))
    throw new Error(`${dir}/index.html is missing: run npm run build first`);
  const policy = appPolicy();
  const requests = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    const path = decodeURIComponent(url.pathname).replace(/\/+$/, '').replace(/^\/+/, '') || 'index.html';
    const candidates = [path, `${path}.html`, `${path}/index.html`, 'index.html'];
    const found = candidates.map((c) => normalize(join(dir, c))).find((p) => p.startsWith(dir) && isFile(p));
    if (!found) {
      res.writeHead(404).end();
      return;
    }
    const type = types[extname(found)] ?? 'application/octet-stream';
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-store' };
    if (type === 'text/html') headers['Content-Security-Policy'] = policy;
    res.writeHead(200, headers).end(readFileSync(found));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    policy,
    requests,
    close: () => new Promise((ok) => server.close(ok)),
  };
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('Chromium is not installed (Debian package chromium)');
}

/** Starts headless Chromium; the sandbox is turned off only when running as root, where it cannot start. */
export function launchChromium(extra = []) {
  const args = [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), ...extra];
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

/**
 * Serves dist/ and starts Chromium for the suite it is called in; both end with the suite. With
 * `testPages`, the web layer is built first with the browser tests' own pages (`vite build --mode
 * e2e`) into a temporary folder, which is served instead and removed afterwards.
 */
export function chromiumSuite({ testPages = false } = {}) {
  const suite = { server: null, browser: null };
  let out;
  before(async () => {
    if (testPages) {
      out = mkdtempSync(join(tmpdir(), 'lumora-test-build-'));
      execFileSync(
        join(root, 'node_modules', '.bin', 'vite'),
        ['build', '--mode', 'e2e', '--outDir', out, '--emptyOutDir', '--logLevel', 'error'],
        { cwd: root, stdio: ['ignore', 'ignore', 'inherit'] },
      );
    }
    suite.server = await serveDist(out);
    suite.browser = await launchChromium();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
    if (out) rmSync(out, { recursive: true, force: true });
  });
  return suite;
}

/** A script for `addInitScript` that puts these keys into the page's localStorage before it runs. */
export function seedStorage(storage = {}) {
  return `(() => {
    const s = ${JSON.stringify(storage)};
    for (const k in s) localStorage.setItem(k, s[k]);
  })();`;
}

/**
 * A script for `addInitScript` that stands in for the shell's bridge: commands answer from a
 * table (missing ones are "Command <name> not found") and events emitted by the page come back.
 */
export function fakeBridge(answers = {}) {
  return `(() => {
    const answers = ${JSON.stringify(answers)};
    const listeners = new Map();
    let next = 1;
    window.__LUMORA_IPC__ = {
      async invoke(cmd, args) {
        if (cmd === 'plugin:event|emit') {
          for (const [id, l] of listeners) if (l.event === args.event) l.handler({ event: args.event, payload: args.payload });
          return null;
        }
        // A student's store files, when the test gives them: every file reads the same keys.
        if (answers.__store && cmd === 'plugin:store|load') return 1;
        if (answers.__store && cmd === 'plugin:store|get')
          return args.key in answers.__store ? [answers.__store[args.key], true] : [null, false];
        if (!(cmd in answers)) throw 'Command ' + cmd + ' not found';
        return answers[cmd];
      },
      registerChannel() { return next++; },
      dropChannel() {},
      listen(event, handler) { const id = next++; listeners.set(id, { event, handler }); return id; },
      unlisten(_e, id) { listeners.delete(id); },
    };
  })();`;
}

/**
 * Script text that stands in for the shell's bridge over `handlers`, an object of functions in the
 * script's scope: a command it lacks fails as the shell's do for a missing command, and events the
 * page emits come back to its listeners.
 */
export function bridgeOver(handlers) {
  return `
    const listeners = new Map();
    let next = 1;
    window.__LUMORA_IPC__ = {
      async invoke(cmd, args, extra) {
        if (cmd === 'plugin:event|emit') {
          for (const [, l] of listeners) if (l.event === args.event) l.handler({ event: args.event, payload: args.payload });
          return null;
        }
        if (!(cmd in ${handlers})) throw 'Command ' + cmd + ' not found';
        return ${handlers}[cmd]({ ...(extra || {}), ...(args || {}) });
      },
      registerChannel() { return next++; },
      dropChannel() {},
      listen(event, handler) { const id = next++; listeners.set(id, { event, handler }); return id; },
      unlisten(_e, id) { listeners.delete(id); },
    };`;
}

/** Script text for the store plugin's commands over `store`, a Map in the script's scope. */
export function storeOver(store) {
  return `
      'plugin:store|load': () => 1,
      'plugin:store|get_store': () => 1,
      'plugin:store|get': (a) => [${store}.has(a.key) ? ${store}.get(a.key) : null, ${store}.has(a.key)],
      'plugin:store|has': (a) => ${store}.has(a.key),
      'plugin:store|set': (a) => { ${store}.set(a.key, a.value); return null; },
      'plugin:store|delete': (a) => ${store}.delete(a.key),
      'plugin:store|save': () => null,
      'plugin:store|keys': () => [...${store}.keys()],
      'plugin:store|entries': () => [...${store}.entries()],`;
}

/** A bridge for a student who has finished setup, with a platform token and the fixture's platform. */
export function semesterBridge(fixture) {
  return `(() => {
    const fixture = ${JSON.stringify(fixture)};
    const store = { version: 3, completedAt: '2026-02-01T00:00:00.000Z', canvasBaseUrl: 'https://canvas.quenby.edu.au' };
    const ok = (body) => ({ status: 200, body, link: null });
    const canvas = ({ path: full }) => {
      const path = full.startsWith('/api/v1/') ? full.slice('/api/v1/'.length) : full;
      if (path in fixture.canvas) return ok(fixture.canvas[path]);
      return { status: 404, body: { errors: [{ message: 'The specified resource does not exist.' }] }, link: null };
    };
    const answers = {
      canvas_request: canvas,
      secret_exists: ({ key }) => key === 'canvas_token',
      settings_defaults: () => ({ canvasBaseUrl: store.canvasBaseUrl }),
      ai_providers_status: () => ({ active: null, selected: null, providers: [] }),
      'plugin:store|load': () => 1,
      'plugin:store|get': ({ key }) => (key in store ? [store[key], true] : [null, false]),
      'plugin:store|set': ({ key, value }) => { store[key] = value; return null; },
      'plugin:store|save': () => null,
    };
    ${bridgeOver('answers')}
  })();`;
}

/** Collects the page's policy violations and errors from the moment it starts. */
export const watchProblems = `(() => {
  window.__problems = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__problems.push('policy: ' + e.violatedDirective + ' ' + e.blockedURI);
  });
  window.addEventListener('error', (e) => window.__problems.push('error: ' + e.message));
  window.addEventListener('unhandledrejection', (e) => window.__problems.push('rejection: ' + e.reason));
})();`;
