import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

// A bus and a keyring of the test's own, so no key ever reaches a real keyring.
async function privateKeyring(home) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    bus.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    bus.once('exit', () => reject(new Error('dbus-daemon exited')));
  });
  const env = { ...process.env, ...home, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  keyring.stdin.end('lumora-test');
  for (let i = 0; i < 100; i++) {
    const owned = await new Promise((resolve) => {
      const q = spawn(
        'gdbus',
        [
          'call',
          '--session',
          '--dest',
          'org.freedesktop.DBus',
          '--object-path',
          '/org/freedesktop/DBus',
          '--method',
          'org.freedesktop.DBus.NameHasOwner',
          'org.freedesktop.secrets',
        ],
        { env, stdio: ['ignore', 'pipe', 'ignore'] },
      );
      let out = '';
      q.stdout.on('data', (d) => (out += d));
      q.once('exit', () => resolve(out.includes('true')));
    });
    if (owned) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  return {
    address,
    stop() {
      keyring.kill();
      bus.kill();
    },
  };
}

// A stand-in for a provider's API on 127.0.0.1, speaking server-sent events.
function mockProvider() {
  const seen = [];
  const closed = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', async () => {
      seen.push({ method: req.method, url: req.url, headers: req.headers, body });
      if (
        req.method === 'GET' &&
        req.url === '/v1/models' &&
        req.headers.authorization === 'Bearer xai-typo'
      ) {
        res.writeHead(401, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ error: { message: 'Incorrect API key provided' } }));
        return;
      }
      if (req.method === 'GET' && req.url === '/v1/models') {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ data: [{ id: 'grok-4' }, { id: 'grok-4-mini' }] }));
        return;
      }
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      if (body.includes('"hang"')) {
        res.write('event: response.created\ndata: {"n":0}\n\n');
        req.socket.once('close', () => closed.push(Date.now()));
        return;
      }
      const pause = () => new Promise((r) => setTimeout(r, 30));
      res.write('event: response.created\ndata: {"n":0}\n\n');
      for (let i = 1; i <= 5; i++) {
        await pause();
        res.write(`event: response.output_text.delta\ndata: {"delta":"part ${i}","n":${i}}\n`);
        await pause();
        res.write('\n');
      }
      res.write(': keep-alive\n\ndata: plain words\n\n');
      res.end('event: response.completed\ndata: {"n":6}');
    });
  });
  return { server, seen, closed };
}

describe('AI providers from the real app', () => {
  const home = freshHome();
  let keyring;
  let mock;
  let base;
  let s;

  before(async () => {
    keyring = await privateKeyring(home);
    mock = mockProvider();
    await new Promise((r) => mock.server.listen(0, '127.0.0.1', r));
    base = `http://127.0.0.1:${mock.server.address().port}`;
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
  });
  after(async () => {
    await s?.stop();
    mock?.server.close();
    keyring?.stop();
  });

  test('a page selects a provider, stores a key, pins a model and checks the key', async () => {
    const none = await s.invoke('ai_providers_status');
    assert.deepEqual(none.ok.active, null);
    const set = await s.invoke('ai_key_set', { provider: 'xai', key: '  xai-test-key\n' });
    assert.equal(set.ok.selected, 'xai');
    assert.equal(set.ok.active, 'xai');
    assert.deepEqual(await s.invoke('ai_key_set', { provider: 'openai', key: 'sk-a\nb' }), {
      err: 'That key has a line break or another control character in it',
    });
    await s.invoke('ai_provider_select', { provider: 'xai' });
    const pinned = await s.invoke('ai_model_select', { provider: 'xai', model: 'grok-4' });
    assert.deepEqual(pinned.ok.providers, [
      { id: 'anthropic', hasKey: false, model: null },
      { id: 'openai', hasKey: false, model: null },
      { id: 'gemini', hasKey: false, model: null },
      { id: 'xai', hasKey: true, model: 'grok-4' },
    ]);
    const file = join(appDataDir(home), 'ai.json');
    assert.equal(
      readFileSync(file, 'utf8'),
      '{\n  "selected": "xai",\n  "models": {\n    "xai": "grok-4"\n  }\n}',
    );

    const checked = await s.invoke('test_ai_key_check', { provider: 'xai', base });
    assert.deepEqual(checked, { ok: { ok: true, models: ['grok-4', 'grok-4-mini'] } });
    const listed = mock.seen.find((r) => r.url === '/v1/models');
    assert.equal(listed.headers.authorization, 'Bearer xai-test-key');
  });

  test('a new key is tried before it is stored, so a refused one leaves the working key', async () => {
    const tried = await s.invoke('test_ai_key_check', { provider: 'xai', base, key: ' xai-typo ' });
    assert.deepEqual(tried, { ok: { ok: false, detail: 'rejected', models: [] } });
    const stored = await s.invoke('test_ai_key_check', { provider: 'xai', base });
    assert.deepEqual(stored, { ok: { ok: true, models: ['grok-4', 'grok-4-mini'] } });
    const sent = mock.seen.filter((r) => r.url === '/v1/models').map((r) => r.headers.authorization);
    assert.deepEqual(sent.slice(-2), ['Bearer xai-typo', 'Bearer xai-test-key']);
  });

  test('an answer streams with every event in order', async () => {
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const got = [];
      let ended;
      const over = new Promise((res) => (ended = res));
      const id = ipc.registerChannel((m) => {
        got.push(m);
        if (m.event === '__end' || m.event === '__error') ended();
      });
      const answer = await ipc.invoke('test_claude_stream', {
        body: { model: 'grok-4', input: [{ role: 'user', content: 'hi' }], stream: false },
        betas: [], via: 'xai', onEvent: { __channel__: id }, base: ${JSON.stringify(base)},
      });
      await over;
      return { answer, got };
    `);
    assert.equal(r.answer, null);
    assert.deepEqual(r.got, [
      { event: 'response.created', data: { n: 0 } },
      ...[1, 2, 3, 4, 5].map((n) => ({
        event: 'response.output_text.delta',
        data: { delta: `part ${n}`, n },
      })),
      { event: 'message', data: 'plain words' },
      { event: 'response.completed', data: { n: 6 } },
      { event: '__end' },
    ]);
    const sent = mock.seen.find((q) => q.url === '/v1/responses');
    assert.equal(sent.headers.authorization, 'Bearer xai-test-key');
    assert.equal(sent.headers.accept, 'text/event-stream');
    assert.equal(sent.body, '{"input":[{"content":"hi","role":"user"}],"model":"grok-4","stream":true}');
  });

  test('a page that stops its answer ends the provider request', async () => {
    const before = mock.closed.length;
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const got = [];
      let first;
      const started = new Promise((res) => (first = res));
      const id = ipc.registerChannel((m) => { got.push(m); first(); });
      const answer = ipc.invoke('test_claude_stream', {
        body: { model: 'grok-4', input: 'hang' }, betas: [], via: 'xai',
        onEvent: { __channel__: id }, base: ${JSON.stringify(base)},
      });
      await started;
      await ipc.invoke('claude_stream_stop', { onEvent: { __channel__: id } });
      const done = await answer;
      await new Promise((res) => setTimeout(res, 100));
      return { done, got };
    `);
    assert.equal(r.done, null);
    assert.deepEqual(r.got, [
      { event: 'response.created', data: { n: 0 } },
      { event: '__error', data: { status: 0, message: 'The answer was stopped', code: 'stopped' } },
    ]);
    for (let i = 0; i < 100 && mock.closed.length === before; i++)
      await new Promise((res) => setTimeout(res, 50));
    assert.equal(mock.closed.length, before + 1);
  });

  test('a page that reloads ends its provider requests', async () => {
    const before = mock.closed.length;
    await s.run(`
      const ipc = window.__LUMORA_IPC__;
      let first;
      const started = new Promise((res) => (first = res));
      const id = ipc.registerChannel(() => first());
      ipc.invoke('test_claude_stream', {
        body: { model: 'grok-4', input: 'hang' }, betas: [], via: 'xai',
        onEvent: { __channel__: id }, base: ${JSON.stringify(base)},
      });
      await started;
      return true;
    `);
    await s.eval('(location.reload(), true)');
    for (let i = 0; i < 100 && mock.closed.length === before; i++)
      await new Promise((res) => setTimeout(res, 50));
    assert.equal(mock.closed.length, before + 1);
    await s.waitFor('!!window.__LUMORA_IPC__ && document.readyState === "complete"');
  });
});
