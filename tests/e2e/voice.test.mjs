import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

const build = process.env.LUMORA_BUILD_DIR ?? join(process.cwd(), 'build');
const model = join(build, 'tests', 'voice', 'echo.onnx');

const home = freshHome();
const pack = join(appDataDir(home), 'voice', 'kokoro-1.0');

describe('the voice in the real app', () => {
  let s;
  before(async () => {
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  // A download with its channel's messages.
  const download = () =>
    s.run(`
      const ipc = window.__LUMORA_IPC__;
      const seen = [];
      const id = ipc.registerChannel((m) => seen.push(m));
      const r = await ipc.invoke('voice_download', { onEvent: { __channel__: id } })
        .then((v) => ({ ok: v }), (e) => ({ err: e }));
      await new Promise((res) => setTimeout(res, 200));
      return { ...r, seen };
    `);

  test('without the pack every voice command answers its sentence', async () => {
    const status = await s.invoke('voice_status');
    assert.equal(status.ok.ready, false);
    assert.equal(status.ok.bytes, 340743432);
    assert.equal(status.ok.sampleRate, 24000);
    assert.deepEqual(
      status.ok.voices.map((v) => v.id),
      ['vessa', 'af_heart', 'bf_emma', 'bf_isabella', 'bm_george', 'am_michael'],
    );
    assert.deepEqual(await s.invoke('voice_speak', { text: 'Hello world.', voice: 'vessa' }), {
      err: "Vessa's voice is not downloaded.",
    });
    assert.deepEqual(await s.invoke('voice_speak', { text: 'Hello.', voice: 'Vessa' }), {
      err: "That voice is not one of Vessa's.",
    });
    assert.deepEqual(await s.invoke('voice_sentences', { text: 'Read **this** aloud.' }), {
      ok: ['Read this aloud.'],
    });
    assert.deepEqual(await s.invoke('voice_unload'), { ok: null });
    assert.deepEqual(await s.invoke('voice_remove'), { ok: null });
    assert.deepEqual(await s.invoke('voice_download_cancel'), { ok: null });

    // The repositories know nothing yet: the download says which file they refused.
    await s.invoke('test_voice_pack', { model, serve: false });
    const refused = await download();
    assert.equal(refused.err, 'The voice download answered 404 for model.onnx.');
    assert.deepEqual(refused.seen, [{ kind: 'progress', received: 0, total: 340743432 }]);
    assert.equal(existsSync(join(pack, 'model.onnx')), false);
  });

  test('with the test model downloaded, a sentence is spoken and its samples reach the page', async () => {
    await s.invoke('test_voice_pack', { model, serve: true });
    const fetched = await download();
    assert.deepEqual(fetched.ok, null, JSON.stringify(fetched));
    assert.deepEqual(fetched.seen.at(-1), { kind: 'done' });
    assert.deepEqual(fetched.seen.at(-2), { kind: 'progress', received: 340743432, total: 340743432 });
    assert.equal((await s.invoke('voice_status')).ok.ready, true);

    const spoken = await s.run(`
      const bytes = await window.__LUMORA_IPC__.invoke('voice_speak', { text: 'Hello world.', voice: 'vessa' });
      const samples = new Float32Array(bytes);
      return { isBuffer: bytes instanceof ArrayBuffer, length: samples.length, first: samples[0],
               last: samples[samples.length - 1] };
    `);
    assert.equal(spoken.isBuffer, true);
    // The stand-in model echoes its input: the boundary id, the ids, a style row, the speed.
    assert.ok(spoken.length > 256 + 3, JSON.stringify(spoken));
    assert.equal(spoken.first, 0);
    assert.ok(Math.abs(spoken.last - 1.05) < 1e-6, JSON.stringify(spoken));

    assert.deepEqual(await s.invoke('voice_unload'), { ok: null });
    assert.deepEqual(await s.invoke('voice_remove'), { ok: null });
    assert.equal(existsSync(pack), false);
    assert.deepEqual(await s.invoke('voice_speak', { text: 'Hello world.', voice: 'vessa' }), {
      err: "Vessa's voice is not downloaded.",
    });
  });
});
