import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { build } from 'vite';

import { startKeyring } from './keyring.mjs';
import { freshHome, Session } from './webdriver.mjs';

const event = (name, data) => `event: ${name}\ndata: ${JSON.stringify({ type: name, ...data })}\n\n`;
const opening = (model) =>
  event('message_start', { message: { id: 'msg_1', model, content: [] } }) +
  event('content_block_start', { index: 0, content_block: { type: 'text', text: '' } });
const delta = (text) => event('content_block_delta', { index: 0, delta: { type: 'text_delta', text } });
const closing =
  event('content_block_stop', { index: 0 }) +
  event('message_delta', { delta: { stop_reason: 'end_turn' } }) +
  event('message_stop', {});

const answer = ['Osmosis is water moving', ' across a membrane', ' towards more solute.'];

// Anthropic's Messages API on 127.0.0.1. A question with "long" gets an answer that would run for
// a minute, so a test can see when the page's Stop closes the connection.
function mockAnthropic() {
  const requests = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const seen = { url: req.url, headers: req.headers, body: JSON.parse(body), closedAt: null, deltas: 0 };
      requests.push(seen);
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      res.on('close', () => {
        if (!res.writableFinished) seen.closedAt = Date.now();
      });
      if (!body.includes('long')) {
        const stream = opening('claude-sonnet-5') + answer.map(delta).join('') + closing;
        const pieces = stream.match(/[\s\S]{1,41}/g);
        const next = () => (pieces.length ? res.write(pieces.shift(), () => setTimeout(next, 3)) : res.end());
        next();
        return;
      }
      res.write(opening('claude-sonnet-5'));
      const timer = setInterval(() => {
        if (res.destroyed || seen.deltas >= 1500) {
          clearInterval(timer);
          if (!res.destroyed) res.end(closing);
          return;
        }
        seen.deltas += 1;
        res.write(delta(`word${seen.deltas} `));
      }, 40);
    });
  });
  return { server, requests };
}

async function turnScript() {
  const out = await build({
    configFile: false,
    logLevel: 'silent',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      target: 'safari16',
      lib: { entry: resolve('tests/e2e/fixtures/agentTurn.ts'), formats: ['iife'], name: 'lumoraAgentTurn' },
    },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}

describe('a question to Vessa in the app', () => {
  const home = freshHome();
  let keyring;
  let mock;
  let s;
  let base;

  before(async () => {
    const script = await turnScript();
    keyring = await startKeyring();
    mock = mockAnthropic();
    await new Promise((r) => mock.server.listen(0, '127.0.0.1', r));
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    const set = await s.invoke('ai_key_set', { provider: 'anthropic', key: 'sk-ant-e2e' });
    assert.equal(set.ok?.active, 'anthropic', JSON.stringify(set));
    base = `http://127.0.0.1:${mock.server.address().port}`;
    assert.equal(await s.run(`${script}; return typeof window.agentTurn.ask;`), 'function');
  });
  after(async () => {
    await s?.stop();
    mock?.server.close();
    await keyring?.stop();
  });

  const state = () => s.eval('window.agentTurn.state()');

  test('streams the whole answer through the back end and returns it', async () => {
    await s.eval(`window.agentTurn.ask("What is osmosis?", ${JSON.stringify(base)})`);
    await s.waitFor('window.agentTurn.state().over', 15000);
    const t = await state();
    assert.equal(t.failure, null);
    assert.equal(t.text, answer.join(''));
    assert.equal(t.result.text, answer.join(''));
    assert.equal(t.result.provider, 'anthropic');
    assert.equal(t.result.model, 'claude-sonnet-5');
    assert.deepEqual(t.events.slice(0, 2), ['phase', 'text']);

    const sent = mock.requests.at(-1);
    assert.equal(sent.url, '/v1/messages');
    assert.equal(sent.headers['x-api-key'], 'sk-ant-e2e');
    assert.equal(sent.body.model, 'claude-sonnet-5');
    assert.equal(sent.body.max_tokens, 16000);
    assert.match(
      sent.body.system[0].text,
      /^You are Vessa, the Lumora assistant for a University of Quenby student\./,
    );
    const [context, question] = sent.body.messages[0].content;
    assert.match(context.text, /^It is \w+day \d+ \w+ \d{4}, \d\d:\d\d in Sydney\.$/);
    assert.deepEqual(question, { type: 'text', text: 'What is osmosis?' });
  });

  test('Stop ends the turn at once and closes the connection to the provider', async () => {
    await s.eval(`window.agentTurn.ask("Give me a long answer", ${JSON.stringify(base)})`);
    await s.waitFor('window.agentTurn.state().text.length > 0', 15000);
    const sent = mock.requests.at(-1);
    const stoppedAt = Date.now();
    await s.eval('window.agentTurn.stop()');
    const t = await state();
    assert.equal(t.over, true);
    assert.equal(t.failure, 'AbortError: Stopped');

    const deadline = Date.now() + 5000;
    while (sent.closedAt === null && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
    assert.notEqual(sent.closedAt, null, 'the provider connection stayed open after Stop');
    assert.ok(sent.closedAt - stoppedAt < 1500, `closed ${sent.closedAt - stoppedAt} ms after Stop`);
    assert.ok(sent.deltas < 1500);

    // Nothing more reaches the page once it stopped.
    const text = t.text;
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await state()).text, text);
  });
});
