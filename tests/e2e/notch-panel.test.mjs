import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

const build = process.env.LUMORA_BUILD_DIR ?? join(process.cwd(), 'build');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const xdotool = (...args) => execFileSync('/usr/bin/xdotool', args.map(String)).toString();

async function until(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// The panel as the X server has it: mapped or not, and where.
function panel() {
  let id;
  try {
    id = xdotool('search', '--name', '^Lumora notch$').trim().split('\n')[0];
  } catch {
    return null;
  }
  const info = execFileSync('/usr/bin/xwininfo', ['-id', id]).toString();
  const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    shown: /Map State: IsViewable/.test(info),
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
  };
}

// A fake notch 200 × 32 at the top centre of Xvfb's 1920-wide screen.
describe('the notch panel in the real app, with a fake notch', () => {
  let s;
  let scratch;
  let notes;

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'lumora-notch-panel-'));
    const home = freshHome();
    // The default notes folder: filing goes only to one the app may reach without the chooser's grant.
    notes = join(home.HOME, 'Documents', 'Lumora');
    mkdirSync(notes, { recursive: true });
    writeFileSync(
      join(appDataDir(home), 'settings.json'),
      JSON.stringify({ vaultPath: notes, vessaHome: 'notch' }),
    );
    xdotool('mousemove', 300, 600);
    s = await Session.start({ home: { ...home, LUMORA_FAKE_NOTCH: '200x32' } });
  });
  after(async () => {
    await s?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  const call = async (cmd, args) => {
    const r = await s.invoke(cmd, args);
    if (r.err !== undefined) throw new Error(`${cmd}: ${r.err}`);
    return r.ok;
  };

  test('the panel rests in the notch and Vessa lives there', async () => {
    const rest = await until('the panel', () => panel()?.shown && panel());
    assert.deepEqual(rest, { shown: true, x: 854, y: 0, width: 212, height: 32 });
    const status = JSON.parse(JSON.stringify(await call('vessa_notch_status')));
    assert.equal(status.placement, 'notch');
    assert.equal(status.notch, true);
    assert.ok(!(await call('test_window', { label: 'vessa-orb' }))?.visible);
  });

  test('hovering peeks, growing the panel through in-between sizes', async () => {
    xdotool('mousemove', 960, 10);
    const widths = new Set();
    await until('the peek', () => {
      const p = panel();
      widths.add(p.width);
      return p.width === 440 && p.height === 104;
    });
    assert.ok(
      [...widths].some((w) => w > 212 && w < 440),
      `no frame between rest and peek: ${[...widths].join(', ')}`,
    );
    assert.deepEqual(panel(), { shown: true, x: 740, y: 0, width: 440, height: 104 });
    xdotool('mousemove', 300, 600);
    await until('the rest', () => panel().width === 212);
  });

  test('a file dragged onto the left half is filed into the notes folder', async () => {
    const file = join(scratch, 'week 3 slides.pdf');
    writeFileSync(file, '%PDF-1.4\n');
    const source = spawn(join(build, 'tests', 'lumora_drag_source'), ['100', '300', file], {
      stdio: 'inherit',
    });
    try {
      await sleep(800);
      xdotool('mousemove', 160, 360);
      xdotool('mousedown', 1);
      const to = { x: 880, y: 12 };
      for (let i = 1; i <= 25; i++) {
        xdotool('mousemove', 160 + ((to.x - 160) * i) / 25, 360 + ((to.y - 360) * i) / 25);
        await sleep(30);
      }
      // The drag grows the notch into its drop zone.
      await until('the drop zone', () => panel().height === 104);
      xdotool('mousemove', 800, 40);
      await sleep(200);
      xdotool('mouseup', 1);
      // Away at once, so hovering does not turn the line into a peek.
      xdotool('mousemove', 300, 600);
      const inbox = join(notes, 'Inbox');
      await until('the filed copy', () => existsSync(inbox) && readdirSync(inbox).length === 1);
      assert.deepEqual(readdirSync(inbox), ['week 3 slides.pdf']);
      // The outcome shows under the notch.
      await until('the filed line', () => panel().height === 62);
    } finally {
      source.kill();
    }
  });

  test('a click opens the body with the popover docked inside', async () => {
    await until('the rest', () => panel().height === 32, 8000).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(panel())}`);
    });
    xdotool('mousemove', 960, 10);
    xdotool('click', 1);
    const popover = await until('the docked popover', async () => {
      const w = await call('test_window', { label: 'vessa-popover' });
      return w?.visible && w;
    });
    const open = await until('the open body', () => panel().width === 668 && panel());
    assert.equal(open.height, 440);
    assert.equal((await call('vessa_notch_status')).docked, true);
    // Inside the body, below the notch: smaller than the popover's own size as well as wider.
    assert.deepEqual(
      { x: popover.x, width: popover.width, height: popover.height },
      { x: open.x + 14 + 12, width: 616, height: 440 - 32 - 16 },
    );
    assert.equal(await call('vessa_popover_close'), null);
    await until('the body to close', () => panel().height === 32);
    assert.equal((await call('test_window', { label: 'vessa-popover' })).visible, false);
    assert.equal((await call('vessa_notch_status')).docked, false);
  });
});
