import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Session } from './webdriver.mjs';

const goForward = '/usr/share/pocketsphinx/test/data/goforward.raw';

describe('dictation in the real app', () => {
  let s;
  before(async () => {
    s = await Session.start();
  });
  after(async () => {
    await s?.stop();
  });

  test('a start on recorded speech streams segments to the page and a stop ends it', async () => {
    assert.deepEqual(await s.invoke('speech_availability', {}), { ok: 'available' });
    assert.deepEqual(await s.invoke('test_speech_source', { source: `file:${goForward}` }), {
      ok: null,
    });
    const r = await s.run(`
      const ipc = window.__LUMORA_IPC__;
      const seen = [];
      let heard, ended;
      const final = new Promise((res) => (heard = res));
      const over = new Promise((res) => (ended = res));
      const id = ipc.registerChannel((m) => {
        seen.push(m);
        if (m.kind === 'segment' && m.final && /forward/.test(m.text)) heard();
        if (m.kind === 'ended') ended();
      });
      const started = await ipc.invoke('speech_start', { onEvent: { __channel__: id } });
      await Promise.race([final, new Promise((res) => setTimeout(res, 20000))]);
      await ipc.invoke('speech_stop', { session: started.session });
      await Promise.race([over, new Promise((res) => setTimeout(res, 3000))]);
      return { started, seen };
    `);
    assert.equal(r.started.locale, 'en-US');
    assert.equal(typeof r.started.session, 'number');
    assert.equal('audioStartedAt' in r.started, false);
    const segments = r.seen.filter((m) => m.kind === 'segment');
    assert.ok(
      segments.some((m) => m.final && /forward/.test(m.text)),
      JSON.stringify(r.seen),
    );
    for (const m of segments) {
      assert.ok(m.id.startsWith(`${r.started.session}-`), m.id);
      assert.equal('endedAt' in m, m.final);
    }
    assert.deepEqual(r.seen.at(-1), { kind: 'ended' });
    assert.equal(r.seen.filter((m) => m.kind === 'error').length, 0);
  });

  test('a start with a malformed recording id is refused before anything listens', async () => {
    const r = await s.run(`
      const id = window.__LUMORA_IPC__.registerChannel(() => {});
      return window.__LUMORA_IPC__
        .invoke('speech_start', { record: 'rec-1', onEvent: { __channel__: id } })
        .catch((e) => ({ refused: e }));
    `);
    assert.deepEqual(r, { refused: 'unknown' });
  });
});
