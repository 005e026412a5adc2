// The outside services the app reaches, as servers on loopback: Anthropic's Messages API and the
// learning platform's answers; and the app started with a provider key.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';

import { startKeyring } from './keyring.mjs';
import { Session } from './webdriver.mjs';

/** One server-sent event of the stream. */
export const sse = (name, data) => `event: ${name}\ndata: ${JSON.stringify({ type: name, ...data })}\n\n`;

export const streamOpening = (model = 'claude-sonnet-5') =>
  sse('message_start', { message: { id: 'msg_1', model, content: [] } }) +
  sse('content_block_start', { index: 0, content_block: { type: 'text', text: '' } });

export const textDelta = (text) =>
  sse('content_block_delta', { index: 0, delta: { type: 'text_delta', text } });

export const streamClosing =
  sse('content_block_stop', { index: 0 }) +
  sse('message_delta', { delta: { stop_reason: 'end_turn' } }) +
  sse('message_stop', {});

/** A whole text answer, one delta for each piece. */
export const textStream = (pieces, model) =>
  streamOpening(model) + [pieces].flat().map(textDelta).join('') + streamClosing;

/**
 * Listens on loopback and hands each request's parsed body to `respond(body, res, { req, text })`
 * once the head of an event stream is written.
 */
export async function mockProvider(respond) {
  const server = createServer((req, res) => {
    let text = '';
    req.on('data', (d) => (text += d));
    req.on('end', () => {
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      respond(JSON.parse(text), res, { req, text });
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

/** The app on a throw-away keyring with an Anthropic key stored; `env` adds to its environment. */
export async function startWithKey(home, env = {}) {
  const keyring = await startKeyring();
  let s;
  try {
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address, ...env } });
    const set = await s.invoke('ai_key_set', { provider: 'anthropic', key: 'sk-ant-e2e' });
    assert.equal(set.ok?.active, 'anthropic', JSON.stringify(set));
  } catch (e) {
    await s?.stop();
    await keyring.stop();
    throw e;
  }
  return { s, keyring };
}

/**
 * Streams `pieces` in small chunks, or, when `long`, an answer that would run for a minute. The
 * record learns when the app closed the connection before the end and how many deltas went out.
 */
export function streamAnswer(res, record, pieces, { long = false, gapMs = 5 } = {}) {
  record.closedAt = null;
  record.deltas = 0;
  res.on('close', () => {
    if (!res.writableFinished) record.closedAt = Date.now();
  });
  if (!long) {
    const chunks = textStream(pieces).match(/[\s\S]{1,41}/g);
    const next = () => (chunks.length ? res.write(chunks.shift(), () => setTimeout(next, gapMs)) : res.end());
    next();
    return;
  }
  res.write(streamOpening());
  const timer = setInterval(() => {
    if (res.destroyed || record.deltas >= 1500) {
      clearInterval(timer);
      if (!res.destroyed) res.end(streamClosing);
      return;
    }
    record.deltas += 1;
    res.write(textDelta(`word${record.deltas} `));
  }, 40);
}

/**
 * The learning platform's answer to a request, from a fixture keyed by API path (announcements by
 * their course); `path` is the request's, for a test that answers some paths late.
 */
export function platformAnswer(canvas, url) {
  const [path, query = ''] = url.replace(/^\/api\/v1\//, '').split('?');
  const key =
    path === 'announcements' ? `announcements ${new URLSearchParams(query).get('context_codes[]')}` : path;
  const body = canvas[key];
  return {
    path,
    status: body === undefined ? 404 : 200,
    body: body ?? { errors: [{ message: 'not found' }] },
  };
}
