// The document viewer in the real app: every kind of file the notes folder holds opens on a unit's
// notes page, and the extraction worker reads each one's text inside the web view, within its cap.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';
import { textPdf } from './pdf.mjs';

const root = resolve(import.meta.dirname, '..', '..');
const fixture = (name) =>
  JSON.parse(readFileSync(join(root, 'web', 'study', 'testing', 'fixtures', name), 'utf8'));
const platformAnswers = fixture('platform-s1-2026.json').canvas;
const notesFolder = fixture('notes-s1-2026.json').files;
const officeFixtures = join(root, 'tests', 'src', 'documents', 'fixtures');
const soffice = '/usr/lib/libreoffice/program/soffice';
const site = 'canvas.quenby.edu.au';

const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

const unit = 'MERQ3243';
const folder = `${unit}/Notes/Viewer`;

describe('the document viewer in the real app', () => {
  let s;
  let keyring;
  let platform;
  let notes;

  before(async () => {
    platform = createServer((req, res) => {
      const url = new URL(req.url, 'https://x');
      const path = url.pathname.replace(/^\/api\/v1\//, '');
      const context = url.searchParams.get('context_codes[]');
      const body = platformAnswers[context ? `${path} ${context}` : path];
      res.writeHead(body === undefined ? 404 : 200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(body ?? { errors: [{ message: 'not found' }] }));
    });
    await new Promise((r) => platform.listen(0, '127.0.0.1', r));
    const { port } = platform.address();
    const origin = (host) => `https://${host}:${port}`;

    keyring = await startKeyring();
    const home = freshHome();
    notes = join(home.HOME, 'Documents', 'Lumora');
    for (const [rel, text] of Object.entries(notesFolder)) {
      mkdirSync(dirname(join(notes, rel)), { recursive: true });
      writeFileSync(join(notes, rel), text);
    }
    const here = join(notes, folder);
    mkdirSync(here, { recursive: true });
    writeFileSync(join(here, 'Week 2 slides.pdf'), textPdf([['Order books'], ['Market makers']]));
    writeFileSync(
      join(here, 'Liquidity.md'),
      '---\ntags: [lumora]\n---\n\n# Liquidity\n\nDepth is **how much** trades near the price. See [[Missing note]].\n\n- [x] read chapter 4\n',
    );
    writeFileSync(join(here, 'prices.csv'), 'Day,Bid,Ask\nMon,10.1,10.3\nTue,10.2,10.4\n');
    writeFileSync(join(here, 'chart.png'), png);
    writeFileSync(join(here, 'reading.txt'), 'Read Harris chapter 4 before the tutorial.');
    for (const [source, target] of [
      ['deck.fodp', 'pptx'],
      ['doc.fodt', 'docx'],
      ['book.fods', 'xlsx'],
    ]) {
      execFileSync(soffice, [
        `-env:UserInstallation=file://${join(home.HOME, 'lo-profile')}`,
        '--headless',
        '--norestore',
        '--convert-to',
        target,
        '--outdir',
        here,
        join(officeFixtures, source),
      ]);
    }
    const data = appDataDir(home);
    mkdirSync(data, { recursive: true });
    writeFileSync(
      join(data, 'settings.json'),
      JSON.stringify({ canvasBaseUrl: origin(site), vaultPath: notes }),
    );
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    const identity = await s.invoke('test_canvas_platform', { port, hosts: [site] });
    platform.setSecureContext(identity.ok);
    await s.invoke('secret_set', { key: 'canvas_token', value: '7~e2e-canvas-token' });
  });
  after(async () => {
    await s?.stop();
    await keyring?.stop();
    platform?.close();
  });

  const open = async (name) => {
    const hash = `#/units/${unit}/notes?note=${encodeURIComponent(`${folder}/${name}`)}`;
    await s.eval(`(location.hash = ${JSON.stringify(hash)}, true)`);
  };
  const sees = (expr, ms = 20000) => s.waitFor(expr, ms);
  const pane = `document.querySelector('[aria-label="Note"]')`;

  test('a PDF opens as pages drawn on a canvas, with paging', async () => {
    await s.eval(`(location.hash = '#/units/${unit}/notes', location.reload(), true)`);
    await sees(`document.body.innerText.includes('All notes')`);
    await open('Week 2 slides.pdf');
    await sees(`!!${pane}?.querySelector('[role="region"][aria-label^="Week 2 slides.pdf, page 1 of 2."]')`);
    await sees(`(() => { const c = ${pane}.querySelector('canvas'); return c && c.width > 100; })()`);
    await s.eval(`(${pane}.querySelector('[role="region"] button:nth-of-type(2)').click(), true)`);
    await sees(`${pane}.innerText.includes('2 / 2')`);
  });

  test('a Markdown note renders as Markdown, not as text', async () => {
    await open('Liquidity.md');
    await sees(`${pane}?.querySelector('h1')?.textContent === 'Liquidity'`);
    assert.equal(await s.eval(`${pane}.querySelector('strong').textContent`), 'how much');
    assert.equal(
      await s.eval(`${pane}.querySelector('[title="Not in your notes yet"]').textContent`),
      'Missing note',
    );
    assert.equal(await s.eval(`${pane}.querySelector('input[type=checkbox]').disabled`), true);
    assert.equal(await s.eval(`!!${pane}.querySelector('pre')`), false);
  });

  test('text, a table and a picture open in the viewer', async () => {
    await open('reading.txt');
    await sees(`${pane}?.innerText.includes('Read Harris chapter 4')`);
    await open('prices.csv');
    await sees(`${pane}?.innerText.includes('3 rows')`);
    assert.equal(await s.eval(`${pane}.querySelectorAll('th').length`), 3);
    await open('chart.png');
    await sees(
      `(() => { const i = ${pane}?.querySelector('img[alt="chart.png"]'); return !!i && i.complete && i.naturalWidth === 1; })()`,
    );
  });

  test('a deck, a document and a workbook open through the preview in a frame that runs nothing', async () => {
    for (const [name, caption] of [
      ['deck.pptx', 'Slide'],
      ['doc.docx', 'preview'],
      ['book.xlsx', 'preview'],
    ]) {
      await open(name);
      await sees(`!!${pane}?.querySelector('iframe[sandbox=""]')`, 60000);
      assert.equal(
        await s.eval(`${pane}.querySelector('iframe').getAttribute('referrerpolicy')`),
        'no-referrer',
      );
      assert.ok(await s.eval(`${pane}.innerText.includes(${JSON.stringify(caption)})`), name);
    }
  });

  test('the extraction worker reads each file in the web view, within the cap', async () => {
    const worker = readdirSync(join(root, 'dist', 'assets')).find((f) => /^extract\.worker-.*\.js$/.test(f));
    assert.ok(worker, 'the built extraction worker');
    const ask = (name, kind, maxChars) =>
      s.run(`
        const bytes = Uint8Array.from(atob(${JSON.stringify(readFileSync(join(notes, folder, name)).toString('base64'))}), (c) => c.charCodeAt(0));
        const w = new Worker('/assets/${worker}', { type: 'module' });
        const answer = await new Promise((ok, fail) => {
          // pdf.js, loaded inside the worker, says hello on the same port; only answers count.
          w.onmessage = (e) => e.data?.id === 7 && ok(e.data);
          w.onerror = (e) => fail(new Error('worker error: ' + (e.message || 'unknown')));
          w.postMessage({ id: 7, bytes, kind: ${JSON.stringify(kind)}, mimeType: '', name: ${JSON.stringify(name)}, maxChars: ${maxChars} });
        });
        w.terminate();
        return answer;`);
    const cases = [
      ['Week 2 slides.pdf', 'pdf', /Order books\s+Market makers/],
      ['doc.docx', 'docx', /Essay plan/],
      ['book.xlsx', 'sheet', /^## Marks\n/],
      ['deck.pptx', 'pptx', /^## Slide 1\n/],
      ['prices.csv', 'sheet', /^## Sheet1\nDay\tBid\tAsk/],
      ['Liquidity.md', 'markdown', /# Liquidity/],
    ];
    for (const [name, kind, text] of cases) {
      const answer = await ask(name, kind, 200000);
      assert.equal(answer.id, 7, JSON.stringify(answer).slice(0, 300));
      assert.equal(answer.ok, true, `${name}: ${answer.error}`);
      assert.match(answer.result.text, text, name);
    }
    const capped = await ask('doc.docx', 'docx', 10);
    assert.equal(capped.result.truncated, true);
    assert.equal(capped.result.text.length, 11);
  });
});
