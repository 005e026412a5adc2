// A question to Vessa that needs the tools, in the real app: the mock provider calls the
// learning-platform tools, the app runs them against the fixture semester served on loopback,
// the answer names that week's deadlines, and the note Vessa offers is filed in the notes folder.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer as createHttp } from 'node:http';
import { createServer as createHttps } from 'node:https';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { platformAnswer } from './services.mjs';
import { pageScript } from './pageScript.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';

const root = join(import.meta.dirname, '..', '..');
const site = 'canvas.quenby.edu.au';
const week = 7 * 86_400_000;

// The fixture semester moved by whole weeks so that its "now" falls in the present week, where the
// platform client's term check and the question's "this week" both hold.
function semesterNow() {
  const fixture = JSON.parse(
    readFileSync(join(root, 'web/study/testing/fixtures/platform-s1-2026.json'), 'utf8'),
  );
  const then = Date.parse(fixture.now);
  const shift = Math.round((Date.now() - then) / week) * week;
  const moved = JSON.parse(
    JSON.stringify(fixture.canvas).replace(/"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?Z)"/g, (_, iso) =>
      JSON.stringify(new Date(Date.parse(iso) + shift).toISOString().replace('.000Z', 'Z')),
    ),
  );
  return { canvas: moved, now: then + shift };
}

const event = (name, data) => `event: ${name}\ndata: ${JSON.stringify({ type: name, ...data })}\n\n`;
function round(blocks, stop) {
  let out = event('message_start', { message: { id: 'msg', model: 'claude-sonnet-5', content: [] } });
  blocks.forEach((b, index) => {
    if (b.text !== undefined) {
      out += event('content_block_start', { index, content_block: { type: 'text', text: '' } });
      out += event('content_block_delta', { index, delta: { type: 'text_delta', text: b.text } });
    } else {
      out += event('content_block_start', {
        index,
        content_block: { type: 'tool_use', id: b.id, name: b.name, input: {} },
      });
      out += event('content_block_delta', {
        index,
        delta: { type: 'input_json_delta', partial_json: JSON.stringify(b.input) },
      });
    }
    out += event('content_block_stop', { index });
  });
  return out + event('message_delta', { delta: { stop_reason: stop } }) + event('message_stop', {});
}

// The provider: first it asks for the units and the open assessments, then it answers from what the
// tools gave back and offers a note, then it closes the turn.
function mockProvider(now) {
  const requests = [];
  const server = createHttp((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const sent = JSON.parse(body);
      requests.push(sent);
      const last = sent.messages.at(-1);
      const results = Array.isArray(last.content) ? last.content.filter((b) => b.type === 'tool_result') : [];
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      if (!results.length) {
        res.end(
          round(
            [
              { id: 'toolu_units', name: 'list_units', input: {} },
              { id: 'toolu_due', name: 'list_assessments', input: { status: 'open' } },
            ],
            'tool_use',
          ),
        );
      } else if (results.some((r) => r.tool_use_id === 'toolu_due')) {
        const open = JSON.parse(results.find((r) => r.tool_use_id === 'toolu_due').content);
        const due = open.filter((a) => a.due && Date.parse(a.due) >= now && Date.parse(a.due) < now + week);
        const text = `Due this week: ${due.map((a) => `${a.name} (${a.unit})`).join('; ')}.`;
        res.end(
          round(
            [
              { text },
              {
                id: 'toolu_note',
                name: 'propose_file_note',
                input: {
                  title: 'This week plan',
                  unit_code: due[0]?.unit ?? 'MERQ3243',
                  why: 'deadlines this week',
                },
              },
            ],
            'tool_use',
          ),
        );
      } else res.end(round([{ text: 'Press Yes and the note is yours.' }], 'end_turn'));
    });
  });
  return { server, requests };
}

describe('a question that needs the tools, in the real app', () => {
  const home = freshHome();
  const notes = join(home.HOME, 'Documents', 'Lumora');
  const { canvas, now } = semesterNow();
  let keyring;
  let s;
  let platform;
  let provider;

  before(async () => {
    platform = createHttps((req, res) => {
      const { status, body } = platformAnswer(canvas, req.url);
      res.writeHead(status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(body));
    });
    await new Promise((r) => platform.listen(0, '127.0.0.1', r));
    provider = mockProvider(now);
    await new Promise((r) => provider.server.listen(0, '127.0.0.1', r));

    keyring = await startKeyring();
    mkdirSync(notes, { recursive: true });
    mkdirSync(appDataDir(home), { recursive: true });
    writeFileSync(
      join(appDataDir(home), 'settings.json'),
      JSON.stringify({ canvasBaseUrl: `https://${site}:${platform.address().port}`, vaultPath: notes }),
    );
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    const identity = await s.invoke('test_canvas_platform', { port: platform.address().port, hosts: [site] });
    platform.setSecureContext(identity.ok);
    await s.invoke('secret_set', { key: 'canvas_token', value: '7~e2e-canvas-token' });
    assert.equal(
      (await s.invoke('ai_key_set', { provider: 'anthropic', key: 'sk-ant-e2e' })).ok?.active,
      'anthropic',
    );
    const script = await pageScript('assistantChat.ts', 'lumoraAssistantChat');
    assert.equal(await s.run(`${script}; return typeof window.lumoraChat.ask;`), 'function');
    const base = `http://127.0.0.1:${provider.server.address().port}`;
    const units = await s.run('return window.lumoraChat.open(arguments[0]);', base);
    assert.deepEqual(units, ['MERQ3243', 'ACCT1101', 'STAT2010']);
  });
  after(async () => {
    await s?.stop();
    await keyring?.stop();
    platform?.close();
    provider?.server.close();
  });

  test('"what\'s due this week?" is answered with the fixture semester\'s deadlines', async () => {
    assert.equal(await s.run('return window.lumoraChat.ask("what\'s due this week?");'), true);
    const state = await s.eval('window.lumoraChat.state()');
    const [question, answer, card] = state.chat;
    assert.equal(question.text, "what's due this week?");
    assert.deepEqual(
      answer.trace.map((t) => [t.name, t.summary]),
      [
        ['list_units', '3 units'],
        ['list_assessments', answer.trace[1].summary],
        ['propose_file_note', answer.trace[2].summary],
      ],
    );
    assert.match(answer.trace[1].summary, /^\d+ assessments$/);

    // What the model was handed is the fixture's open work, and the answer is built from it.
    const results = provider.requests[1].messages.at(-1).content;
    const open = JSON.parse(results.find((r) => r.tool_use_id === 'toolu_due').content);
    assert.ok(open.every((a) => a.status === 'todo'));
    const due = open.filter((a) => a.due && Date.parse(a.due) >= now && Date.parse(a.due) < now + week);
    assert.ok(
      due.some((a) => a.name === 'Weekly quiz 2'),
      JSON.stringify(open.map((a) => [a.name, a.due])),
    );
    assert.match(answer.text, /^Due this week: .*Weekly quiz 2 \(MERQ3243\)/);
    for (const a of due) assert.ok(answer.text.includes(`${a.name} (${a.unit})`));
    assert.ok(answer.text.endsWith('Press Yes and the note is yours.'));
    assert.equal(card.role, 'proposal');
    assert.equal(card.state, 'open');

    // The conversation is in the notes folder, named by its first question.
    const chats = readdirSync(join(notes, 'Chats'));
    assert.equal(chats.length, 1);
    const transcript = readFileSync(join(notes, 'Chats', chats[0]), 'utf8');
    assert.match(transcript, /Weekly quiz 2/);
  });

  test('the note Vessa offers appears in the notes folder after Yes', async () => {
    const href = await s.run('return window.lumoraChat.accept("toolu_note");');
    const card = (await s.eval('window.lumoraChat.state()')).chat.at(-1);
    assert.equal(card.state, 'done', JSON.stringify(card));
    const path = card.result.replace(/^Note filed at /, '');
    assert.match(path, /^MERQ3243\/Notes\/.+\.md$/);
    assert.ok(existsSync(join(notes, path)));
    assert.match(readFileSync(join(notes, path), 'utf8'), /This week plan/);
    assert.equal(href, '/units/MERQ3243/notes');
  });
});
