// A unit's pages in Chromium over the fixture semester: the built app with a stand-in shell whose
// learning platform and notes folder answer from the fixture files, at a fixed time in week 4.
// Screenshots of each view are written to a folder outside the repository, printed at the start.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { before, describe, test } from 'node:test';

import { bridgeOver, chromiumSuite, storeOver, watchProblems } from './browser.mjs';

const root = resolve(import.meta.dirname, '..', '..');
const fixture = (name) =>
  JSON.parse(readFileSync(join(root, 'web', 'study', 'testing', 'fixtures', name), 'utf8'));
const platform = fixture('platform-s1-2026.json');
const notesFolder = fixture('notes-s1-2026.json');
const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens', 'unit-pages');

/** The stand-in shell: platform answers by path, an in-memory notes folder, a store in memory. */
function shell({ canvas, files, vault }) {
  return `(() => {
    const canvas = ${JSON.stringify(canvas)};
    const vault = ${JSON.stringify(vault)};
    const files = new Map(Object.entries(${JSON.stringify(files)}).map(([k, v]) => [vault + '/' + k, v]));
    const store = new Map(Object.entries({
      completedAt: '2026-02-20T00:00:00.000Z', version: 1, startedAt: '2026-02-20T00:00:00.000Z',
      canvasBaseUrl: 'https://canvas.quenby.edu.au', vaultPath: vault,
    }));
    const dirsOf = () => {
      const dirs = new Set([vault]);
      for (const p of files.keys()) {
        const parts = p.split('/');
        for (let i = 2; i < parts.length; i++) dirs.add(parts.slice(0, i).join('/'));
      }
      return dirs;
    };
    const enc = new TextEncoder();
    const info = (path) => {
      if (files.has(path)) return { isFile: true, isDirectory: false, isSymlink: false, size: enc.encode(files.get(path)).length, mtime: Date.parse('2026-03-10T00:00:00Z') + path.length * 60000, atime: null, birthtime: null, readonly: false, mode: 420 };
      if (dirsOf().has(path)) return { isFile: false, isDirectory: true, isSymlink: false, size: 0, mtime: null, atime: null, birthtime: null, readonly: false, mode: 493 };
      throw 'No such file or directory: ' + path;
    };
    const answer = (path, query) => {
      const key = path.replace(/^\\/api\\/v1\\//, '');
      const context = (query.find(([k]) => k === 'context_codes[]') || [])[1];
      const body = canvas[context ? key + ' ' + context : key];
      if (body === undefined) return { status: 404, body: { errors: [{ message: 'The specified resource does not exist.' }] }, link: null };
      if (body && body.__status) return { status: body.__status, body: {}, link: null };
      return { status: 200, body, link: null };
    };
    const commands = {
      canvas_request: (a) => answer(a.path, a.query || []),
      canvas_download: (a) => {
        const record = canvas['files/' + a.fileId];
        const path = a.destDir + '/' + (a.filename || record.display_name);
        files.set(path, 'file ' + a.fileId);
        return { path, bytes: ('file ' + a.fileId).length, content_type: record['content-type'] };
      },
      secret_exists: (a) => a.key === 'canvas_token',
      settings_defaults: () => ({ canvasBaseUrl: 'https://canvas.quenby.edu.au', vaultPath: vault }),
      ai_providers_status: () => ({ active: null, selected: null, providers: [] }),
      ${storeOver('store')}
      'plugin:resources|close': () => null,
      'plugin:path|resolve_directory': (a) => (a.directory === 'Document' || a.directory === 'document' ? '/home/alex/Documents' : '/home/alex'),
      'plugin:fs|exists': (a) => files.has(a.path) || dirsOf().has(a.path),
      'plugin:fs|stat': (a) => info(a.path),
      'plugin:fs|lstat': (a) => info(a.path),
      'plugin:fs|read_dir': (a) => {
        if (!dirsOf().has(a.path)) throw 'No such file or directory: ' + a.path;
        const seen = new Map();
        for (const p of [...files.keys(), ...dirsOf()]) {
          if (!p.startsWith(a.path + '/')) continue;
          const name = p.slice(a.path.length + 1).split('/')[0];
          const isDirectory = dirsOf().has(a.path + '/' + name);
          seen.set(name, { name, isDirectory, isFile: !isDirectory, isSymlink: false });
        }
        return [...seen.values()];
      },
      'plugin:fs|read_text_file': (a) => {
        if (!files.has(a.path)) throw 'No such file or directory: ' + a.path;
        return enc.encode(files.get(a.path)).buffer;
      },
      'plugin:fs|read_file': (a) => {
        if (!files.has(a.path)) throw 'No such file or directory: ' + a.path;
        return enc.encode(files.get(a.path)).buffer;
      },
      'plugin:fs|write_text_file': (a) => { files.set(a.path, a.data); return null; },
      'plugin:fs|mkdir': () => null,
      'plugin:fs|watch': () => 1,
      'plugin:fs|unwatch': () => null,
    };
    ${bridgeOver('commands')}
  })();`;
}

describe('unit pages over the fixture semester', () => {
  const chromium = chromiumSuite();
  before(() => {
    mkdirSync(screens, { recursive: true });
    console.log(`screenshots: ${screens}`);
  });

  async function open(route, moreFiles = {}) {
    const context = await chromium.browser.newContext({
      viewport: { width: 1360, height: 1000 },
      timezoneId: 'Australia/Sydney',
      locale: 'en-AU',
      reducedMotion: 'reduce',
    });
    await context.addInitScript(watchProblems);
    await context.addInitScript(
      shell({
        canvas: platform.canvas,
        files: { ...notesFolder.files, ...moreFiles },
        vault: '/home/alex/Documents/Lumora',
      }),
    );
    const page = await context.newPage();
    // Dates read the fixed time; timers run as usual.
    await page.clock.setFixedTime(new Date(platform.now));
    await page.goto(`${chromium.server.origin}/index.html#${route}`);
    await page.waitForFunction(() => document.querySelector('#root')?.childElementCount > 0);
    return { page, context };
  }

  const shot = (page, name) => page.screenshot({ path: join(screens, `${name}.png`), fullPage: true });
  const sees = (page, text) => page.getByText(text, { exact: true }).first().waitFor({ timeout: 10_000 });

  test('the overview', async () => {
    const { page, context } = await open('/units/MERQ3243');
    await sees(page, 'What to do now');
    await sees(page, 'Week 4 lecture: no notes');
    await sees(page, 'Report brief released');
    await sees(page, 'Week 4 of 13');
    await sees(page, 'Where you stand');
    await sees(page, 'What each band needs');
    await sees(
      page,
      'Worked out on this computer from the weights on Canvas, and yours where you have set them. Not an official result.',
    );
    await shot(page, '1-overview');
    await context.close();
  });

  test('the weeks', async () => {
    const { page, context } = await open('/units/MERQ3243/weeks');
    await sees(page, '5 weeks on Canvas');
    await sees(page, '9 files are new since your last sync');
    await sees(page, '3 to do');
    await shot(page, '2-weeks');
    await page.getByText('Earlier weeks, 1 to 2').click();
    await sees(page, 'Hide earlier weeks');
    await shot(page, '2-weeks-earlier');
    await context.close();
  });

  test('the files, and a page item downloaded', async () => {
    const { page, context } = await open('/units/MERQ3243/files');
    await sees(page, '7 modules · 13 items');
    await sees(page, '9 never downloaded on this computer.');
    await page.getByRole('button', { name: /Week 3: Price discovery/ }).click();
    await page.getByRole('button', { name: /Week 1: Why markets exist/ }).click();
    await shot(page, '3-files');
    const pack = page.locator('li', { hasText: 'Tutorial 3 workshop pack' }).last();
    await pack.getByText('Download').click();
    await sees(page, 'Saved 3 files in MERQ3243');
    await shot(page, '3-files-downloaded');
    await context.close();
  });

  test('the files of a unit without modules and of one whose modules fail', async () => {
    for (const [code, text] of [
      ['ACCT1101', 'No modules yet'],
      ['STAT2010', 'The files did not load'],
    ]) {
      const { page, context } = await open(`/units/${code}/files`);
      await sees(page, text);
      await shot(page, `3-files-${code}`);
      await context.close();
    }
  });

  test('one downloaded file, and a path outside the unit', async () => {
    for (const [name, path, text] of [
      ['4-file', 'MERQ3243/Lectures/Week 1 slides.pdf', 'Week 1 slides.pdf'],
      ['4-file-refused', 'MERQ3243/../ACCT1101/_unit.md', 'That file cannot be opened here'],
    ]) {
      const { page, context } = await open(`/units/MERQ3243/file?path=${encodeURIComponent(path)}`);
      await sees(page, text);
      await shot(page, name);
      await context.close();
    }
  });

  test('the notes, one open, filtered, and a unit without notes', async () => {
    let { page, context } = await open(
      `/units/MERQ3243/notes?note=${encodeURIComponent('MERQ3243/Notes/Reading log.md')}`,
    );
    await sees(page, 'Week 1');
    await page.getByText('Chapter 1 done.', { exact: false }).first().waitFor();
    await shot(page, '5-notes');
    await page.getByLabel('Filter notes').fill('chapter');
    await sees(page, '1 of 2');
    await shot(page, '5-notes-filtered');
    await context.close();
    ({ page, context } = await open('/units/STAT2010/notes'));
    await sees(page, 'No notes for STAT2010 yet');
    await shot(page, '5-notes-empty');
    await context.close();
  });

  test('Brain by keyboard: shelves, the list and the reader', async () => {
    const { page, context } = await open('/brain?shelf=unit:MERQ3243');
    const list = page.getByRole('list', { name: 'MERQ3243' });
    await list.getByRole('button').first().waitFor();
    const rows = await list.getByRole('button').evaluateAll((bs) => bs.map((b) => b.dataset.path));
    assert.ok(rows.includes('MERQ3243/Notes/Reading log.md'));
    // The arrow keys move the open note along the list, and focus with it.
    await list.getByRole('button').first().focus();
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(
      (second) =>
        document.activeElement?.dataset.path === second &&
        document.querySelector('[aria-current=true][data-path]')?.dataset.path === second,
      rows[1],
    );
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction((first) => document.activeElement?.dataset.path === first, rows[0]);
    // A week's session note is found by where it sits, so Brain will not rename it.
    await page.goto(
      `${chromium.server.origin}/index.html#/brain?note=${encodeURIComponent('MERQ3243/Lectures/Week 01/notes.md')}`,
    );
    await page.getByText('Lecture notes · MERQ3243 · Week 01 · Edited', { exact: false }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Rename', exact: true }).isDisabled(), true);
    await page
      .getByText('Lumora finds this note by where it sits in its unit', { exact: false })
      .first()
      .waitFor();
    await page.getByRole('button', { name: 'Full screen' }).click();
    await page.getByRole('button', { name: 'Back to library' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Full screen' }).waitFor();
    await shot(page, '7-brain');
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  test('the Study page by keyboard: the week menu, a mode and back to the choices', async () => {
    const { page, context } = await open('/study/MERQ3243');
    await sees(page, 'What are you studying?');
    await sees(page, 'Week 4 · 1 file');
    await shot(page, '9-study');
    const week = page.getByRole('button', { name: 'Week 4 · this week' });
    await week.focus();
    await page.keyboard.press('ArrowDown');
    const menu = page.getByRole('menu', { name: 'Weeks' });
    await menu.waitFor();
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Week 4 · this week',
    );
    await page.keyboard.press('End');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Week 4 · this week',
    );
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash === '#/study/MERQ3243?week=5');
    await sees(page, 'MERQ3243 · Week 5');

    await page.locator('[data-mode=exam]').focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash === '#/study/MERQ3243?week=5&mode=exam');
    await sees(page, 'Next exam');
    await shot(page, '9-study-exam');
    await page.getByRole('button', { name: 'All choices' }).focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash === '#/study/MERQ3243?week=5');
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  test('the flashcards mode by keyboard: the cards due are reviewed in place and graded', async () => {
    const { page, context } = await open('/study/MERQ3243?mode=flashcards', {
      'MERQ3243/Revise/markets.md':
        '# Markets\n\n## Cards\n\n### What sets a price?\nSupply and demand.\n\n### What is a spread?\nThe gap between bid and ask.\n',
    });
    await sees(page, '2 cards due');
    await sees(page, 'MERQ3243 · about a minute. Space shows the answer, 1 to 4 grades it, Esc stops.');
    await page.getByRole('button', { name: 'Start review' }).focus();
    await page.keyboard.press('Enter');
    const front = page.locator('[data-slot=review-front]');
    await front.waitFor();
    const first = await front.textContent();
    await page.keyboard.press('Space');
    await page.locator('[data-slot=review-back]').waitFor();
    await shot(page, '9-study-flashcards');
    await page.keyboard.press('3');
    await page.waitForFunction((was) => {
      const now = document.querySelector('[data-slot=review-front]')?.textContent;
      return now && now !== was;
    }, first);
    await page.keyboard.press('Escape');
    await sees(page, '1 card due');
    assert.equal(await page.evaluate(() => location.hash), '#/study/MERQ3243?mode=flashcards');
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  test('the assessments with the drawer and the weights dialog', async () => {
    const { page, context } = await open('/units/MERQ3243/assessments');
    await sees(page, '5 in this unit · 1 done');
    await shot(page, '6-assessments');
    await page.getByRole('button', { name: 'Market analysis report' }).click();
    await sees(page, 'Not for group work');
    await shot(page, '6-assessments-drawer');
    await page.getByRole('button', { name: 'Close' }).click();
    await page.getByText('Set weights').click();
    await page.getByLabel('Weight of Weekly quiz 2').fill('101');
    await sees(page, 'A weight is 0 to 100.');
    await shot(page, '6-weights-dialog');
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });

  test('opening a unit makes its hub, and starting a workspace makes its folder', async () => {
    const vault = '/home/alex/Documents/Lumora';
    const { page, context } = await open('/units/STAT2010/assessments');
    const text = (path) =>
      page.evaluate(async (p) => {
        const ipc = window.__LUMORA_IPC__;
        if (!(await ipc.invoke('plugin:fs|exists', { path: p }))) return null;
        return new TextDecoder().decode(await ipc.invoke('plugin:fs|read_text_file', { path: p }));
      }, path);
    const eventually = async (path) => {
      for (let i = 0; i < 100; i++) {
        const t = await text(path);
        if (t !== null) return t;
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.fail(`${path} was never written`);
    };
    const hub = await eventually(`${vault}/STAT2010/_unit.md`);
    assert.match(hub, /^---\ntags: \[lumora, unit\]\ncode: "STAT2010"\n/);
    assert.match(hub, /\n# STAT2010\n\nUnit hub\./);
    await page.getByText('Lab report 1', { exact: true }).first().click();
    await page.getByRole('button', { name: 'Start workspace' }).click();
    await sees(page, 'Open workspace');
    const dir = `${vault}/STAT2010/Assignments/Lab report 1`;
    assert.match(await eventually(`${dir}/_assignment.md`), /\ncanvas_id: "1031"\ncanvas_course_id: "103"\n/);
    for (const file of ['brief.md', 'rubric.md', 'plan.md', 'draft.md']) await eventually(`${dir}/${file}`);
    await sees(page, 'STAT2010/Assignments/Lab report 1');
    assert.deepEqual(await page.evaluate(() => window.__problems), []);
    await context.close();
  });
});
