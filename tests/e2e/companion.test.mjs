import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Session } from './webdriver.mjs';

const build = process.env.LUMORA_BUILD_DIR ?? join(process.cwd(), 'build');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const xdotool = (...args) => execFileSync('/usr/bin/xdotool', args.map(String));

describe('the companion in the real app', () => {
  let s;
  let server;
  let scratch;
  const notesFile = () => join(scratch, 'notes.json');
  const shownNotes = () => (existsSync(notesFile()) ? JSON.parse(readFileSync(notesFile(), 'utf8')) : null);

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'lumora-companion-'));
    // A notification server on this session bus, reading markup as many desktops' servers do.
    server = spawn(join(build, 'tests', 'lumora_fake_notification_server'), [notesFile(), 'body-markup'], {
      stdio: 'inherit',
    });
    await until('the notification server', () => shownNotes());
    s = await Session.start();
  });
  after(async () => {
    await s?.stop();
    server?.kill();
    rmSync(scratch, { recursive: true, force: true });
  });

  const call = async (cmd, args) => {
    const r = await s.invoke(cmd, args);
    if (r.err !== undefined) throw new Error(`${cmd}: ${r.err}`);
    return r.ok;
  };
  const win = (label) => call('test_window', { label });

  test('a due reminder outside quiet hours appears as a desktop notification', async () => {
    const reminder = {
      id: 'due:essay-1',
      title: 'COMP1234 due tomorrow',
      body: 'Essay draft <b>& references</b>',
    };
    // 23:00 is within the default quiet hours: nothing is shown, and the id stays free.
    assert.equal(await call('vessa_notify', { ...reminder, now: 23 * 60 }), false);
    assert.equal(await call('vessa_notify', { ...reminder, now: 10 * 60 }), true);
    const notes = await until('the notification', () => shownNotes()?.length && shownNotes());
    assert.equal(notes.length, 1);
    assert.equal(notes[0].app, 'Lumora');
    assert.equal(notes[0].summary, 'COMP1234 due tomorrow');
    assert.equal(notes[0].body, 'Essay draft &lt;b&gt;&amp; references&lt;/b&gt;');
    assert.equal(await call('vessa_notify', { ...reminder, now: 10 * 60 + 1 }), false);
    await sleep(200);
    assert.equal(shownNotes().length, 1);
  });

  test('on a display without a notch the orb is there to reach Vessa', async () => {
    const orb = await until('the orb', async () => {
      const w = await win('vessa-orb');
      return w.visible && w;
    });
    // The default spot: the right edge of the 1920-wide screen, wholly on it.
    assert.equal(orb.x, 1920 - 72 - 12);
    assert.deepEqual({ width: orb.width, height: orb.height }, { width: 72, height: 72 });
  });

  test('the shortcut opens the popover; it closes and shows the main window', async () => {
    // Its window, and the web process behind it, is made only when it first opens.
    assert.equal(await win('vessa-popover'), null);
    // On a loaded machine the X server can take the key before the grab is in place; press again
    // until it opens rather than fail on a lost key.
    let pressed = 0;
    await until(
      'the popover to open',
      async () => {
        if ((await win('vessa-popover'))?.visible) return true;
        if (pressed++ % 100 === 0) xdotool('key', 'ctrl+shift+o');
        return false;
      },
      20000,
    );
    assert.equal(await call('vessa_popover_close'), null);
    await until('the popover to close', async () => !(await win('vessa-popover')).visible);
    await call('test_hide_main');
    await until('the main window to hide', async () => !(await win('main')).visible);
    assert.equal(await call('vessa_show_main'), null);
    await until('the main window to show', async () => (await win('main')).visible);
  });

  test('a file dropped on the popover reaches the back end and the page stays', async () => {
    const file = join(scratch, 'lecture notes.pdf');
    writeFileSync(file, '%PDF-1.4\n');
    await call('vessa_popover_toggle');
    const popover = await until('the popover', async () => {
      const w = await win('vessa-popover');
      return w.visible && w;
    });
    const source = spawn(join(build, 'tests', 'lumora_drag_source'), ['100', '100', file], {
      stdio: 'inherit',
    });
    try {
      await sleep(800);
      const to = { x: popover.x + 180, y: popover.y + 260 };
      xdotool('mousemove', 160, 160);
      xdotool('mousedown', 1);
      for (let i = 1; i <= 20; i++) {
        xdotool('mousemove', 160 + ((to.x - 160) * i) / 20, 160 + ((to.y - 160) * i) / 20);
        await sleep(30);
      }
      await sleep(200);
      xdotool('mouseup', 1);
      const drags = await until('the drop', async () => {
        const d = await call('test_popover_drags');
        return d.some((e) => e.kind === 'drop') && d;
      });
      const drop = drags.find((e) => e.kind === 'drop');
      assert.deepEqual(drop.paths, [file]);
      assert.equal(drags[0].kind, 'enter');
      assert.ok(!drags.some((e) => e.kind === 'leave'), JSON.stringify(drags));
      // WebKit never took the file: the popover still shows its own page.
      await sleep(300);
      assert.equal((await win('vessa-popover')).url, 'lumora://localhost/index.html?surface=popover');
    } finally {
      source.kill();
    }
  });
});
