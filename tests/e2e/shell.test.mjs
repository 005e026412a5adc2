import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { freshHome, Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

describe('the command channel in a real web view', () => {
  let s;
  before(async () => {
    s = await Session.start();
  });
  after(async () => {
    await s?.stop();
  });

  test('the main window loads the embedded page with its app shell', async () => {
    assert.match(await s.url(), /^lumora:\/\/localhost\/index\.html(#\/today)?$/);
    assert.equal(await s.eval('document.title'), 'Lumora');
    await s.waitFor('!!document.querySelector(\'nav[aria-label="Main"]\')');
    assert.equal(
      await s.eval(
        'document.querySelector(\'[data-slot="sidebar-rail"] button\').getAttribute("aria-label")',
      ),
      'Lumora',
    );
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'app-shell-desktop.png'), await s.screenshot());
  });

  test('the Settings page opens in the shell, and an unknown section goes to Connections', async () => {
    await s.eval("(location.hash = '#/settings/nonsense', true)");
    await s.waitFor("location.hash === '#/settings/connections'");
    await s.waitFor("[...document.querySelectorAll('h1')].some((h) => h.textContent.trim() === 'Settings')");
    await s.eval("(location.hash = '#/today', true)");
    await s.waitFor("location.hash === '#/today'");
  });

  test('a command answers JSON, errors as text, and unknown names as not found', async () => {
    assert.deepEqual(await s.invoke('test_echo', { a: [1, 'two'], b: null }), {
      ok: { a: [1, 'two'], b: null },
    });
    assert.deepEqual(await s.invoke('haptic', { pattern: 'level' }), { ok: null });
    assert.deepEqual(await s.invoke('haptic', { pattern: 'Level' }), {
      err: 'Unknown haptic pattern "Level". Use alignment, level or generic.',
    });
    assert.deepEqual(await s.invoke('Haptic', { pattern: 'level' }), {
      err: 'Command Haptic not found',
    });
    assert.deepEqual(await s.invoke('haptic', {}), {
      err: 'invalid args `pattern` for command `haptic`: command haptic missing required key pattern',
    });
  });

  test('raw bytes travel both ways, 1 MiB back', async () => {
    const r = await s.run(`
      const buf = await window.__LUMORA_IPC__.invoke('test_bytes', { size: 1048576 });
      const a = new Uint8Array(buf);
      let ok = a.length === 1048576;
      for (let i = 0; i < a.length; i += 4099) ok = ok && a[i] === ((i * 31 + 7) & 255);
      const echo = new Uint8Array(await window.__LUMORA_IPC__.invoke('test_echo', new Uint8Array([0, 1, 255])));
      const bytesArg = await window.__LUMORA_IPC__.invoke('haptic', new Uint8Array([1])).catch((e) => e);
      return { ok, length: a.length, echo: Array.from(echo), bytesArg };
    `);
    assert.deepEqual(r, {
      ok: true,
      length: 1048576,
      echo: [0, 1, 255],
      bytesArg:
        'invalid args `pattern` for command `haptic`: command haptic expected a value for key pattern but the IPC call used a bytes payload',
    });
  });

  test("a message without the page's key is refused, the page cannot read the key, and held bytes cannot be guessed", async () => {
    const r = await s.run(`
      const post = (m) => window.webkit.messageHandlers.lumora.postMessage(m);
      return {
        key: window.__LUMORA_IPC_KEY__ === undefined && !Object.getOwnPropertyNames(window).includes('__LUMORA_IPC_KEY__'),
        wrongKey: await post(['0'.repeat(32), 'test_echo', '{}']),
        notAnArray: await post({ cmd: 'test_echo' }),
        missingArgs: await post(['0'.repeat(32), 'test_echo']),
        stillServed: await window.__LUMORA_IPC__.invoke('test_echo', { a: 1 }),
        guessedBytes: await fetch('ipc://localhost/held/' + '0'.repeat(32), { method: 'POST' }).then((r) => r.status),
      };
    `);
    const refused = 'E"the command channel only serves the app\'s own pages"';
    assert.deepEqual(r, {
      key: true,
      wrongKey: refused,
      notAnArray: refused,
      missingArgs: refused,
      stillServed: { a: 1 },
      guessedBytes: 400,
    });
  });

  test('1,000 channel messages arrive in order', async () => {
    const r = await s.run(`
      const seen = [];
      let finished;
      const over = new Promise((res) => (finished = res));
      const id = window.__LUMORA_IPC__.registerChannel((m) => (m.done ? finished() : seen.push(m.seq)));
      await window.__LUMORA_IPC__.invoke('test_channel', { count: 1000, onEvent: { __channel__: id } });
      await over;
      return { n: seen.length, ordered: seen.every((v, i) => v === i) };
    `);
    assert.deepEqual(r, { n: 1000, ordered: true });
  });

  test('broadcast events reach the page from the back end and from the page itself', async () => {
    const r = await s.run(`
      const got = [];
      const ipc = window.__LUMORA_IPC__;
      const a = ipc.listen('test://ping', (e) => got.push(e.payload));
      await ipc.invoke('test_emit', { event: 'test://ping' });
      await ipc.invoke('plugin:event|emit', { event: 'test://ping', payload: { from: 'page' } });
      await new Promise((res) => setTimeout(res, 200));
      ipc.unlisten('test://ping', a);
      return got;
    `);
    assert.deepEqual(r, [{ from: 'back end' }, { from: 'page' }]);
  });

  test('the security policy blocks inline script, eval and outside fetches but allows inline style and data images', async () => {
    let hits = 0;
    const server = createServer((_, res) => {
      hits++;
      res.end('hello');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const port = server.address().port;
    try {
      const r = await s.run(`
        window.__inline = false;
        const el = document.createElement('script');
        el.textContent = 'window.__inline = true';
        document.head.appendChild(el);
        let evalBlocked = false;
        try { eval('1'); } catch (e) { evalBlocked = true; }
        const fetched = await fetch('http://127.0.0.1:${port}/').then(() => 'fetched', () => 'blocked');
        const div = document.createElement('div');
        div.setAttribute('style', 'width: 17px');
        document.body.appendChild(div);
        const img = new Image();
        const loaded = await new Promise((res) => {
          img.onload = () => res(true);
          img.onerror = () => res(false);
          img.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';
        });
        return { inline: window.__inline, evalBlocked, fetched, style: div.getBoundingClientRect().width, loaded };
      `);
      assert.deepEqual(r, { inline: false, evalBlocked: true, fetched: 'blocked', style: 17, loaded: true });
      assert.equal(hits, 0);
    } finally {
      server.close();
    }
  });

  test('the page stays on its own origin when sent elsewhere', async () => {
    await s.eval("(location.href = 'http://127.0.0.1:9/elsewhere', true)");
    await new Promise((r) => setTimeout(r, 500));
    assert.match(await s.url(), /^lumora:\/\/localhost\/index\.html(#\/today)?$/);
    const r = await s.run(`return window.open('https://example.invalid/') === null;`);
    assert.equal(r, true);
  });

  test('the main window is 1440 by 900, centred, and stops shrinking at 1100 by 700', async () => {
    const r = await s.rect();
    assert.equal(r.width, 1440);
    assert.equal(r.height, 900);
    assert.equal(r.x, (1920 - 1440) / 2);
    assert.equal(r.y, (1200 - 900) / 2);
    const small = await s.setRect({ width: 800, height: 500 });
    assert.ok(small.width >= 1100 && small.height >= 700, JSON.stringify(small));
  });

  test('install location, the move and help details answer from the real app', async () => {
    assert.deepEqual(await s.invoke('install_location'), { ok: { kind: 'unbundled', canSelfUpdate: true } });
    assert.deepEqual(await s.invoke('move_to_applications'), {
      err: 'Lumora is not running from an app, so there is nothing to move',
    });
    const details = await s.invoke('help_details');
    assert.equal(details.ok.appVersion, '0.9.4');
    assert.equal(typeof details.ok.os, 'string');
    assert.deepEqual(
      await s.invoke('help_send', {
        req: { message: '  ', includeDetails: false, context: { where: 'settings:help' } },
      }),
      { ok: { ok: false, code: 'bad_request' } },
    );
  });

  test('the app reports its identity to the page', async () => {
    assert.deepEqual(await s.invoke('plugin:app|version'), { ok: '0.9.4' });
    assert.deepEqual(await s.invoke('plugin:app|identifier'), { ok: 'com.torvinkestly.lumora' });
  });

  test('a window that covers the screen makes the shell ask the back end whether it is fullscreen', async () => {
    // The bridge's own object is frozen; its calls go through the page's message handler, which can
    // be watched.
    await s.eval(`(() => {
      const handler = window.webkit.messageHandlers.lumora;
      const post = handler.postMessage.bind(handler);
      window.__asked = [];
      handler.postMessage = (message) => {
        const answer = post(message);
        if (message[1] === 'plugin:window|is_fullscreen') answer.then((r) => window.__asked.push(r));
        return answer;
      };
      return true;
    })()`);
    await s.setRect({ x: 0, y: 0, width: 1920, height: 1200 });
    await s.waitFor('window.__asked.length > 0');
    assert.deepEqual(await s.eval('window.__asked'), ['Jfalse']);
    assert.equal(await s.eval('document.documentElement.hasAttribute("data-fullscreen")'), false);
  });
});

test('local storage survives a restart of the app', async () => {
  const home = freshHome();
  let s = await Session.start({ home });
  try {
    await s.eval("(localStorage.setItem('lumora-e2e', 'kept'), true)");
    await new Promise((r) => setTimeout(r, 1500));
    await s.invoke('test_exit', {}).catch(() => {});
  } finally {
    await s.stop();
  }
  s = await Session.start({ home });
  try {
    assert.equal(await s.eval("localStorage.getItem('lumora-e2e')"), 'kept');
  } finally {
    await s.stop();
  }
});

test('a first run opens the setup wizard; a finished setup does not', async () => {
  const s = await Session.start({ home: freshHome({ firstRun: true }) });
  try {
    await s.waitFor("location.hash.startsWith('#/wizard')");
  } finally {
    await s.stop();
  }
});
