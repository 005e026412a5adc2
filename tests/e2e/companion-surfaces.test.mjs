// The orb and the popover pages in the real app: the orb's window follows a drag and snaps to an
// edge, a click opens the popover, the popover asks the main window, whose assistant answers from
// a mock provider, and shows the answer the main window mirrors back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { mockProvider, startWithKey, textStream } from './services.mjs';
import { freshHome } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const xdotool = (...args) => execFileSync('/usr/bin/xdotool', args.map(String));

async function until(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** A picture of one window's place on the screen, for a person to look at. */
function shoot(w, name) {
  mkdirSync(screens, { recursive: true });
  // Only what lies on the 1920 by 1200 screen can be captured.
  const width = Math.min(w.width, 1920 - w.x);
  const height = Math.min(w.height, 1200 - w.y);
  execFileSync('ffmpeg', [
    ...['-loglevel', 'error', '-y', '-f', 'x11grab'],
    ...['-video_size', `${width}x${height}`, '-i', `${process.env.DISPLAY}+${w.x},${w.y}`],
    ...['-frames:v', '1', join(screens, `${name}.png`)],
  ]);
}

const goForward = '/usr/share/pocketsphinx/test/data/goforward.raw';
const answerText = 'Your **Essay** for MERQ3243 is next. See [your deadlines](/deadlines).';

// Anthropic's Messages API on 127.0.0.1, answering every question with the same short text.
async function mockAnswers() {
  const questions = [];
  const mock = await mockProvider((body, res) => {
    questions.push(JSON.stringify(body.messages.at(-1).content));
    res.end(textStream(answerText));
  });
  return { ...mock, questions };
}

describe('the companion surfaces in the real app', () => {
  const home = freshHome();
  let keyring;
  let mock;
  let s;
  const record = `
    const ipc = window.__LUMORA_IPC__;
    window.__heard = [];
    for (const event of ['vessa://question', 'vessa://intent', 'vessa://ask-next-up', 'test://text'])
      ipc.listen(event, (e) => window.__heard.push({ event, payload: e.payload }));
    return true;`;
  before(async () => {
    mock = await mockAnswers();
    ({ s, keyring } = await startWithKey(home, { LUMORA_E2E_PROVIDER_BASE: mock.base }));
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
    // One deadline of the student's own, for the main window to mirror as next up.
    await s.reload(`
      localStorage.setItem('lumora-manual', JSON.stringify([
        { id: 'm1', unit: 'MERQ3243', name: 'Essay', weight: 30, due: new Date(Date.now() + 30 * 3600e3).toISOString(), kind: 'assignment' },
      ]));
    `);
    // The microphone hears a recording of "go forward ten meters"; the popover asks whether there is
    // one when it first opens.
    assert.deepEqual(await s.invoke('test_speech_source', { source: `file:${goForward}` }), { ok: null });
    // The main page also records what the surfaces send.
    await s.run(record);
  });
  after(async () => {
    await s?.stop();
    mock?.server.close();
    await keyring?.stop();
  });

  const call = async (cmd, args) => {
    const r = await s.invoke(cmd, args);
    if (r.err !== undefined) throw new Error(`${cmd}: ${r.err}`);
    return r.ok;
  };
  const win = (label) => call('test_window', { label });
  const shown = (label) =>
    until(`${label} to show`, async () => {
      const w = await win(label);
      return w?.visible && w;
    });
  const hidden = (label) => until(`${label} to hide`, async () => !(await win(label))?.visible);
  const publish = (event, payload) => call('plugin:event|emit', { event, payload });
  // The popover's visible text, read by a script run in its page.
  const popoverText = async () => {
    const before = (await heard('test://text')).length;
    await call('test_eval', {
      label: 'vessa-popover',
      script: `window.__LUMORA_IPC__.invoke('plugin:event|emit', { event: 'test://text', payload: document.body.innerText })`,
    });
    const texts = await until('the popover text', async () => {
      const t = await heard('test://text');
      return t.length > before && t;
    });
    return texts.at(-1).payload;
  };
  // The surface's window is made when first needed, so its page may still be loading when the
  // window shows; this waits until the page has drawn.
  const drawn = (label) =>
    until(`${label} to draw its page`, async () => {
      const before = (await heard('test://text')).length;
      await call('test_eval', {
        label,
        script: `window.__LUMORA_IPC__?.invoke('plugin:event|emit', { event: 'test://text', payload: document.querySelector('#root')?.childElementCount > 0 ? 'drawn' : '' })`,
      });
      await sleep(100);
      return (await heard('test://text')).slice(before).some((h) => h.payload === 'drawn');
    });
  const heard = (event) => s.eval(`window.__heard.filter((h) => h.event === ${JSON.stringify(event)})`);

  test('the orb follows a drag, snaps to the nearest edge, and a click opens the popover', async () => {
    const orb = await shown('vessa-orb');
    await drawn('vessa-orb');
    const from = { x: orb.x + 36, y: orb.y + 36 };
    const to = { x: 300, y: 700 };
    xdotool('mousemove', from.x, from.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= 20; i++) {
      xdotool(
        'mousemove',
        Math.round(from.x + ((to.x - from.x) * i) / 20),
        Math.round(from.y + ((to.y - from.y) * i) / 20),
      );
      await sleep(30);
    }
    const moved = await win('vessa-orb');
    assert.ok(moved.x < 800, `the orb followed the pointer: ${JSON.stringify(moved)}`);
    xdotool('mouseup', 1);
    // Released nearer the left edge than the top: it snaps there, at the height it was let go.
    const snapped = await until('the snap', async () => {
      const w = await win('vessa-orb');
      return w.x < 100 && w;
    });
    assert.ok(Math.abs(snapped.y + 36 - to.y) < 40, JSON.stringify(snapped));
    // Not even made yet: a drag never opens the popover.
    assert.equal(await win('vessa-popover'), null);
    await sleep(800);
    shoot(snapped, 'orb');
    // A posted notification makes the orb pulse; the picture is taken at the pulse's widest.
    await publish('vessa://nudge', null);
    await sleep(600);
    shoot(snapped, 'orb-nudge');

    xdotool('mousemove', snapped.x + 36, snapped.y + 36);
    xdotool('click', 1);
    await shown('vessa-popover');
    await call('vessa_popover_close');
    await hidden('vessa-popover');
  });

  test('the popover asks the main window and shows the answer its assistant gives', async () => {
    await call('vessa_popover_toggle');
    const popover = await shown('vessa-popover');
    await drawn('vessa-popover');
    // The main window mirrors the student's day and a chat that can answer.
    await until('the mirrored next-up', async () => (await popoverText()).includes('Essay'));
    const text = await popoverText();
    for (const line of ['Good ', 'Working on', 'MERQ3243', 'Paste link', 'Note this', 'Open Lumora'])
      assert.ok(text.includes(line), `${line} in ${text}`);
    assert.ok(!text.includes('Add your own AI key'), text);
    await sleep(2000);
    shoot(popover, 'popover-floating');
    // A new look asks the main window for a fresh copy of everything.
    const asks = (await heard('vessa://ask-next-up')).length;
    await publish('vessa://appearance', { look: 'ring', accent: 'teal' });
    await until(
      'the popover to ask for next-up',
      async () => (await heard('vessa://ask-next-up')).length > asks,
    );
    // The ask box takes the focus when the popover shows; typed keys reach it.
    const question = 'What is due next';
    const asked = await until(
      'the question',
      async () => {
        const q = await heard('vessa://question');
        if (q.length) return q;
        xdotool('type', '--delay', '20', question);
        xdotool('key', 'Return');
        await sleep(700);
        return false;
      },
      15000,
    );
    assert.deepEqual(asked[0].payload, { text: question, deep: false });
    await until('the answer', async () =>
      (await popoverText()).includes('Your Essay for MERQ3243 is next. See your deadlines.'),
    );
    assert.ok(mock.questions.at(-1).includes(question), mock.questions.at(-1));
    await sleep(2000);
    shoot(popover, 'popover-floating-answer');
    // Docked under a notch the same page draws its panel layout, dark.
    await publish('vessa://dock', true);
    await until('the docked layout', async () => (await popoverText()).includes('Due soon'));
    await sleep(2000);
    shoot(popover, 'popover-docked');
    await publish('vessa://dock', false);
    await until('the floating layout', async () => !(await popoverText()).includes('Due soon'));
    // A page kept as the popover's Paste link keeps it: the main window files it under the unit
    // being worked on and the desk shows it.
    await publish('vessa://intent', {
      kind: 'ref-add',
      page: {
        url: 'https://example.org/essay-guide',
        title: 'Writing a persuasive essay',
        site: 'example.org',
      },
    });
    await until('the kept page', async () =>
      (await popoverText()).includes('Kept: Writing a persuasive essay'),
    );
    await call('test_eval', {
      label: 'vessa-popover',
      script: `[...document.querySelectorAll('button')].find((b) => b.textContent === 'References 1').click()`,
    });
    await until('the reference desk', async () => (await popoverText()).includes('Make a reference sheet'));
    assert.ok((await popoverText()).includes('No author, published'), await popoverText());
    await sleep(2000);
    shoot(popover, 'popover-references');
    await call('test_eval', {
      label: 'vessa-popover',
      script: `[...document.querySelectorAll('button')].find((b) => b.textContent === 'Back to Vessa').click()`,
    });
    // A link in the answer opens its page in the main window.
    await call('test_hide_main');
    await until('the main window to hide', async () => !(await win('main')).visible);
    await call('test_eval', {
      label: 'vessa-popover',
      script: `document.querySelector('[data-app-link="/deadlines"]').click()`,
    });
    await until('the main window on the deadlines', async () => {
      const main = await win('main');
      return main.visible && (await s.eval('location.hash')).startsWith('#/deadlines');
    });
    await call('vessa_popover_close');
    await hidden('vessa-popover');
  });

  test('a question spoken to the popover is asked by the main window and its answer comes back', async () => {
    await call('vessa_popover_toggle');
    const popover = await shown('vessa-popover');
    await drawn('vessa-popover');
    const spoken = (await heard('vessa://question')).length;
    await until('the call to start', async () => {
      await call('test_eval', {
        label: 'vessa-popover',
        script: `[...document.querySelectorAll('button')].find((b) => b.textContent === 'Speak' && !b.disabled)?.click()`,
      });
      await sleep(300);
      return /\bEnd\b/.test(await popoverText());
    });
    const asked = await until(
      'the spoken question',
      async () => (await heard('vessa://question')).slice(spoken).at(0),
      40000,
    );
    assert.equal(asked.payload.voice, true);
    assert.equal(asked.payload.deep, false);
    assert.match(asked.payload.text, /forward/);
    // With no voice pack the answer shows on the call's stage as text.
    await until(
      'the spoken answer',
      async () => (await popoverText()).includes('Your Essay for MERQ3243'),
      20000,
    );
    await sleep(2000);
    shoot(popover, 'popover-talking');
    await call('test_eval', {
      label: 'vessa-popover',
      script: `[...document.querySelectorAll('button')].find((b) => b.textContent === 'End').click()`,
    });
    await until('the call to end', async () => (await popoverText()).includes('Paste link'));
    await call('vessa_popover_close');
    await hidden('vessa-popover');
  });

  test('a click on the tray opens the popover under the icon; Escape closes it', async () => {
    await call('test_tray_click', { x: 1400 });
    const popover = await shown('vessa-popover');
    assert.ok(Math.abs(popover.x + popover.width / 2 - 1412) < 2, JSON.stringify(popover));
    // The popover opened again a moment after the answer still shows it.
    assert.ok((await popoverText()).includes('Your Essay for MERQ3243 is next.'));
    // Escape reaches the page only while it has the keyboard.
    await until(
      'Escape to close the popover',
      async () => {
        if (!(await win('vessa-popover')).visible) return true;
        xdotool('key', 'Escape');
        await sleep(300);
        return false;
      },
      10000,
    );
  });

  test('the shortcut opens the same popover page', async () => {
    let pressed = 0;
    await until(
      'the popover to open',
      async () => {
        if ((await win('vessa-popover')).visible) return true;
        if (pressed++ % 100 === 0) xdotool('key', 'ctrl+shift+o');
        return false;
      },
      20000,
    );
    assert.ok((await popoverText()).includes('Good '));
    await call('vessa_popover_close');
    await hidden('vessa-popover');
  });
});
