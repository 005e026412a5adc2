import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { mockProvider, startWithKey, streamAnswer } from './services.mjs';
import { freshHome } from './webdriver.mjs';
import { pageScript } from './pageScript.mjs';

const answer = ['Osmosis is water moving', ' across a membrane', ' towards more solute.'];

// Anthropic's Messages API on 127.0.0.1. A question with "long" gets an answer that would run for
// a minute, so a test can see when the page's Stop closes the connection.
async function mockAnthropic() {
  const requests = [];
  const mock = await mockProvider((body, res, { req, text }) => {
    const seen = { url: req.url, headers: req.headers, body };
    requests.push(seen);
    streamAnswer(res, seen, answer, { long: text.includes('long'), gapMs: 3 });
  });
  return { ...mock, requests };
}

const turnScript = () => pageScript('agentTurn.ts', 'lumoraAgentTurn');

describe('a question to Vessa in the app', () => {
  const home = freshHome();
  let keyring;
  let mock;
  let s;
  let base;

  before(async () => {
    const script = await turnScript();
    mock = await mockAnthropic();
    base = mock.base;
    ({ s, keyring } = await startWithKey(home));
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
