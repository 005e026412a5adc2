// A unit's files page in the real app over the fixture semester: the learning platform and its file
// host on 127.0.0.1, the fixture notes folder on disk, and a page item whose three files download
// into the unit's tutorial folder.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';

const root = resolve(import.meta.dirname, '..', '..');
const fixture = (name) =>
  JSON.parse(readFileSync(join(root, 'web', 'study', 'testing', 'fixtures', name), 'utf8'));
const platformAnswers = fixture('platform-s1-2026.json').canvas;
const notesFolder = fixture('notes-s1-2026.json').files;
const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens', 'unit-pages');

const site = 'canvas.quenby.edu.au';
const files = 'files.canvas-user-content.com';

describe('a unit’s files in the real app', () => {
  let s;
  let keyring;
  let platform;
  let notes;

  before(async () => {
    let origin;
    platform = createServer((req, res) => {
      const host = (req.headers.host ?? '').split(':')[0];
      const url = new URL(req.url, 'https://x');
      const json = (status, body) => {
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(body));
      };
      if (host === files) {
        res.writeHead(200, { 'Content-Type': 'application/pdf' });
        return res.end(`%PDF ${url.pathname}`);
      }
      const path = url.pathname.replace(/^\/api\/v1\//, '');
      const context = url.searchParams.get('context_codes[]');
      const body = platformAnswers[context ? `${path} ${context}` : path];
      if (body === undefined) return json(404, { errors: [{ message: 'not found' }] });
      if (body.__status) return json(body.__status, {});
      if (/^files\/\d+$/.test(path)) return json(200, { ...body, url: `${origin(files)}/f/${body.id}` });
      json(200, body);
    });
    await new Promise((r) => platform.listen(0, '127.0.0.1', r));
    const { port } = platform.address();
    origin = (host) => `https://${host}:${port}`;

    keyring = await startKeyring();
    const home = freshHome();
    // The default notes folder, which the app may reach without the folder chooser's grant.
    notes = join(home.HOME, 'Documents', 'Lumora');
    for (const [rel, text] of Object.entries(notesFolder)) {
      mkdirSync(dirname(join(notes, rel)), { recursive: true });
      writeFileSync(join(notes, rel), text);
    }
    const data = appDataDir(home);
    mkdirSync(data, { recursive: true });
    writeFileSync(
      join(data, 'settings.json'),
      JSON.stringify({ canvasBaseUrl: origin(site), vaultPath: notes }),
    );
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    const identity = await s.invoke('test_canvas_platform', { port, hosts: [site, files] });
    platform.setSecureContext(identity.ok);
    await s.invoke('secret_set', { key: 'canvas_token', value: '7~e2e-canvas-token' });
  });
  after(async () => {
    await s?.stop();
    await keyring?.stop();
    platform?.close();
  });

  const seen = (text) => s.waitFor(`document.body.innerText.includes(${JSON.stringify(text)})`, 15000);
  const click = (role, text) =>
    s.eval(
      `(() => { const el = [...document.querySelectorAll(${JSON.stringify(role)})].find((e) => e.textContent.includes(${JSON.stringify(text)})); el.click(); return true; })()`,
    );

  test('the modules list, and a page item saved whole into the tutorial folder', async () => {
    await s.reload(`location.hash = '#/units/MERQ3243/files';`);
    await seen('7 modules · 13 items');
    await seen('9 never downloaded on this computer.');
    await click('button', 'Week 3: Price discovery');
    await seen('Tutorial 3 workshop pack');
    await s.eval(
      `(() => { const row = [...document.querySelectorAll('li')].filter((e) => e.textContent.includes('Tutorial 3 workshop pack')).pop(); [...row.querySelectorAll('button')].find((b) => b.textContent === 'Download').click(); return true; })()`,
    );
    await seen('Saved 3 files in MERQ3243');
    for (const name of ['Tutorial 3 questions.pdf', 'Tutorial 3 data.xlsx', 'Tutorial 3 reading.pdf'])
      assert.ok(existsSync(join(notes, 'MERQ3243', 'Tutorials', name)), name);
    const index = JSON.parse(readFileSync(join(notes, '_lumora', 'materials.json'), 'utf8'));
    assert.deepEqual(Object.keys(index.files).sort(), [
      'MERQ3243:9011',
      'MERQ3243:9032',
      'MERQ3243:9033',
      'MERQ3243:9034',
    ]);
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'real-app-files.png'), await s.screenshot());
  });
});
