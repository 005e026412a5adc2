// Vessa's voice in the real app: the voice panel of Settings shows the pack's state as the back
// end reports it, the choice of voice is kept where the player reads it, and the player speaks
// through the web view's own audio output, one request at a time.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { pageScript } from './pageScript.mjs';
import { Session } from './webdriver.mjs';

const statusLine = `document.querySelector('[data-slot="voice-panel"] [role="status"]')?.textContent ?? ''`;
// The player's bridge in the page script answers the voice commands itself (fixtures/voiceBridge.ts).
const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');
const voiceCommandsHere = {
  name: 'voice-commands-here',
  enforce: 'pre',
  resolveId: (id, importer) =>
    id === '../bridge' && importer?.includes('/web/voice/') ? join(fixtures, 'voiceBridge.ts') : null,
};

const again = 'It tries again next time Lumora opens.';
const build = process.env.LUMORA_BUILD_DIR ?? join(process.cwd(), 'build');
const model = join(build, 'tests', 'voice', 'echo.onnx');

describe('the voice player in the real app', () => {
  let s;
  let script;
  let engineScript;
  before(async () => {
    script = await pageScript('voice.ts', 'lumoraVoiceScript', { plugins: [voiceCommandsHere] });
    engineScript = await pageScript('voiceEngine.ts', 'lumoraVoiceEngineScript');
    s = await Session.start();
  });
  after(async () => {
    await s?.stop();
  });

  test("Settings' voice panel shows the state of the pack that the back end reports", async () => {
    await s.run(`location.hash = '#/settings/general'; return true;`);
    await s.waitFor(`(${statusLine}) !== '' && (${statusLine}) !== 'Checking.'`, 20000);
    const line = await s.eval(statusLine);
    const status = await s.invoke('voice_status', {});
    if ('err' in status) {
      assert.equal(line, `Couldn't download (${status.err}). ${again}`);
    } else if (status.ok.ready) {
      assert.equal(line, 'On this computer and ready.');
    } else {
      // No pack in a fresh data folder: the panel fetches it, and shows the download or its failure.
      assert.match(
        line,
        new RegExp(`^(Downloading, \\d+% of 340 MB\\.|Couldn't download \\(.+\\)\\. ${again})$`),
      );
    }
  });

  test('a voice chosen in the panel is kept for the player and is still chosen after a reload', async () => {
    await s.run(`
      const select = document.querySelector('[data-slot="voice-panel"] select');
      const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
      set.call(select, 'bm_george');
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;`);
    assert.deepEqual(JSON.parse(await s.eval(`localStorage.getItem('lumora-voice')`)), {
      voice: 'bm_george',
      speed: 1,
      v: 2,
    });
    await s.run(`location.reload(); return true;`);
    await s.waitFor(
      `document.querySelector('[data-slot="voice-panel"] select')?.value === 'bm_george'`,
      20000,
    );
  });

  test('a sentence plays through the page audio, sentence by sentence, with a level', async () => {
    const r = await s.run(`${script}; return await window.lumoraVoice.playTwoSentences();`);
    assert.equal(r.__error, undefined, r.__error);
    assert.deepEqual(r.state, { state: 'ready' });
    assert.equal(r.done, true);
    assert.deepEqual(r.started, ['The first sentence.', 'The second one.']);
    assert.ok(r.loudest > 0, `level ${r.loudest}`);
    // Two tones of 0.4 s each play one after the other.
    assert.ok(r.ms >= 700, `played in ${r.ms} ms`);
  });

  test('a new request cuts off the sentence that is playing', async () => {
    const r = await s.run(`${script}; return await window.lumoraVoice.supersede();`);
    assert.equal(r.__error, undefined, r.__error);
    assert.equal(r.firstDone, false);
    assert.equal(r.secondDone, true);
    // The first sentence was 3 s long; it stopped when the second request came.
    assert.ok(r.firstSettledMs < 1000, `the old sentence went on for ${r.firstSettledMs} ms`);
    assert.ok(r.totalMs < 2500, `both took ${r.totalMs} ms`);
  });

  test('with the test pack the player speaks through the engine and the panel says the voice is ready', async () => {
    await s.invoke('test_voice_pack', { model, serve: true });
    const r = await s.run(`${engineScript}; return await window.lumoraVoiceEngine.speakThroughEngine();`);
    assert.equal(r.__error, undefined, r.__error);
    assert.deepEqual(r.state, { state: 'ready' });
    assert.equal(r.done, true);
    assert.deepEqual(r.started, ['Hello world.']);
    await s.run(`location.hash = '#/settings/general'; location.reload(); return true;`);
    await s.waitFor(`(${statusLine}) === 'On this computer and ready.'`, 20000);
    assert.deepEqual(await s.invoke('voice_remove'), { ok: null });
  });
});
