// Starts the real application under WebKitWebDriver and runs scripts in its main window.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

const build = process.env.LUMORA_BUILD_DIR ?? join(process.cwd(), 'build');
export const hostBinary = join(build, 'tests', 'lumora_e2e_host');

/** A port on the loopback that nothing listens on now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on('error', reject);
  });
}

/** The app's own data folder inside a home from `freshHome`. */
export function appDataDir(home) {
  return join(home.XDG_DATA_HOME, 'com.torvinkestly.lumora');
}

/**
 * A fresh set of XDG folders, so a test never touches a student's real files. Unless asked for a
 * first run, the student has finished setup, so the app opens on its shell rather than the wizard.
 */
export function freshHome({ firstRun = false } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'lumora-e2e-'));
  const home = {
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
    HOME: root,
  };
  if (!firstRun) {
    const data = appDataDir(home);
    mkdirSync(data, { recursive: true });
    writeFileSync(
      join(data, 'onboarding.json'),
      JSON.stringify({ version: 3, completedAt: '2026-01-01T00:00:00.000Z' }, null, 2),
    );
  }
  return home;
}

/**
 * A fresh home whose notes folder holds `files` (a path inside the folder to its text) and is the
 * app's notes folder; `settings` adds to what the app reads at start.
 */
export function notesHome(files = {}, settings = {}) {
  const home = freshHome();
  const notes = join(home.HOME, 'Documents', 'Lumora');
  mkdirSync(notes, { recursive: true });
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(notes, path)), { recursive: true });
    writeFileSync(join(notes, path), text);
  }
  writeFileSync(join(appDataDir(home), 'settings.json'), JSON.stringify({ vaultPath: notes, ...settings }));
  return { home, notes };
}

/** The state letter and parent of a process, or null when it is gone. */
function procStat(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { state, ppid: Number(ppid) };
  } catch {
    return null;
  }
}

const alive = (pid) => {
  const st = procStat(pid);
  return st !== null && st.state !== 'Z';
};

/** The processes whose parent is `parent`. */
function childrenOf(parent) {
  return readdirSync('/proc')
    .filter((pid) => /^\d+$/.test(pid) && procStat(pid)?.ppid === parent)
    .map(Number);
}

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

export class Session {
  static async start({ home = freshHome(), binary = hostBinary } = {}) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, ...home },
      // The app inherits these; a pipe would keep the test waiting on an app that outlived it.
      stdio: 'ignore',
    });
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; i < 100; i++) {
      try {
        await fetch(base + '/status');
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 50));
      }
    }
    const created = await request(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        },
      },
    });
    const s = new Session(driver, base, created.sessionId, home);
    // The driver's child is the app; kept so that stop() can end a copy the driver left behind.
    s.apps = childrenOf(driver.pid);
    await s.waitFor('!!window.__LUMORA_IPC__ && document.readyState === "complete"');
    return s;
  }

  constructor(driver, base, id, home) {
    this.driver = driver;
    this.base = base;
    this.id = id;
    this.home = home;
  }

  /** Runs an async function body in the page; `done(value)` is its callback. */
  async run(body, ...args) {
    return request(this.base, 'POST', `/session/${this.id}/execute/async`, {
      script: `const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ __error: String(e && e.message || e) }));`,
      args,
    });
  }

  async eval(expr) {
    return request(this.base, 'POST', `/session/${this.id}/execute/sync`, {
      script: `return (${expr});`,
      args: [],
    });
  }

  async waitFor(expr, ms = 10000) {
    const end = Date.now() + ms;
    for (;;) {
      try {
        if (await this.eval(expr)) return;
      } catch {
        /* the page may still be loading */
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${expr}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /**
   * Runs `body` (storage to seed, an address to open) and reloads the page, then waits until the
   * new document is up. The mark set on the old document keeps the wait from passing on the page
   * being unloaded, which can take a while on a loaded machine.
   */
  async reload(body = '', ready = '!!document.querySelector("[data-slot=app-shell]")', ms = 20000) {
    await this.run(`window.__beforeReload = true; ${body}\n; location.reload(); return true;`);
    await this.waitFor(`!window.__beforeReload && (${ready})`, ms);
  }

  /** Waits until the page shows `text` somewhere. */
  async waitForText(text, ms = 15000) {
    return this.waitFor(`document.body.innerText.includes(${JSON.stringify(text)})`, ms);
  }

  /** Sets a text field's value the way typing does, so the page's own handlers hear it. */
  async fill(selector, value) {
    return this.run(
      `const field = document.querySelector(arguments[0]);
       const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
       field.dispatchEvent(new Event('input', { bubbles: true }));
       return true;`,
      selector,
      value,
    );
  }

  /** The page's local date, as YYYY-MM-DD. */
  async today() {
    return this.eval(
      `(() => { const d = new Date(); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); })()`,
    );
  }

  /** Calls a command through the same bridge the web layer uses. */
  async invoke(cmd, args) {
    return this.run(
      `const r = await window.__LUMORA_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args ?? {})}).then((v) => ({ ok: v }), (e) => ({ err: e })); return r;`,
    );
  }

  /** Presses keys one after another on the focused element, as a keyboard would. */
  async keys(...values) {
    const actions = values.flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    await request(this.base, 'POST', `/session/${this.id}/actions`, {
      actions: [{ type: 'key', id: 'keyboard', actions }],
    });
    await request(this.base, 'DELETE', `/session/${this.id}/actions`);
  }

  async rect() {
    return request(this.base, 'GET', `/session/${this.id}/window/rect`);
  }

  async setRect(rect) {
    return request(this.base, 'POST', `/session/${this.id}/window/rect`, rect);
  }

  /** The window's picture as PNG bytes. */
  async screenshot() {
    return Buffer.from(await request(this.base, 'GET', `/session/${this.id}/screenshot`), 'base64');
  }

  async title() {
    return request(this.base, 'GET', `/session/${this.id}/title`);
  }

  async url() {
    return request(this.base, 'GET', `/session/${this.id}/url`);
  }

  async stop() {
    try {
      await request(this.base, 'DELETE', `/session/${this.id}`);
    } catch {
      /* the app may already have quit */
    }
    if (this.driver.exitCode === null && this.driver.signalCode === null) {
      const exited = new Promise((r) => this.driver.once('exit', r));
      this.driver.kill();
      await exited;
    }
    // On a loaded machine the driver can give up on closing the app and leave it running, still
    // holding the desktop's shortcut and the single-instance socket for the next test.
    for (const [signal, ms] of [
      [null, 10000],
      ['SIGTERM', 10000],
      ['SIGKILL', 5000],
    ]) {
      const left = (this.apps ?? []).filter(alive);
      if (left.length === 0) return;
      if (signal) for (const pid of left) process.kill(pid, signal);
      const end = Date.now() + ms;
      while (left.some(alive) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
    }
  }
}
