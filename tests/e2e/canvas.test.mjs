import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';

const site = 'canvas.quenby.edu.au';
const files = 'files.canvas-user-content.com';
const token = '7~e2e-canvas-token';

describe('the learning-platform commands in the real app', () => {
  let s;
  let keyring;
  let home;
  let notes;
  let platform;
  let origin;
  const seen = [];

  before(async () => {
    // The platform and its file host on 127.0.0.1, with an identity the app makes for the run.
    platform = createServer((req, res) => {
      seen.push({ host: req.headers.host, url: req.url, authorization: req.headers.authorization });
      const host = (req.headers.host ?? '').split(':')[0];
      const path = req.url.split('?')[0];
      const json = (status, body, headers = {}) => {
        res.writeHead(status, { 'Content-Type': 'application/json', ...headers });
        res.end(typeof body === 'string' ? body : JSON.stringify(body));
      };
      if (host === site && path === '/api/v1/courses')
        return json(200, 'while(1);[{"id":101,"course_code":"COMP1000"}]', {
          Link: `<${origin(site)}/api/v1/courses?page=2>; rel="next"`,
        });
      // 60,000 nested arrays: parsed, then copied for the page until the stack ran out.
      if (host === site && path === '/api/v1/deep') return json(200, '['.repeat(60000) + ']'.repeat(60000));
      if (host === site && path === '/api/v1/users/self')
        return req.headers.authorization === `Bearer ${token}`
          ? json(200, { id: 9, short_name: 'Ada' })
          : json(401, { errors: [{ message: 'Invalid access token.' }] });
      if (host === site && path === '/api/v1/files/42')
        return json(200, {
          url: `${origin(files)}/f/42?verifier=x`,
          display_name: 'Week 1: Cells.pdf',
          size: 8,
          'content-type': 'application/pdf',
        });
      if (host === files && path === '/f/42') {
        res.writeHead(302, { Location: '/f/42/bytes' });
        return res.end();
      }
      if (host === files && path === '/f/42/bytes') {
        res.writeHead(200, { 'Content-Type': 'application/pdf' });
        return res.end('%PDF-1.7');
      }
      json(404, { errors: [{ message: 'not found' }] });
    });
    await new Promise((r) => platform.listen(0, '127.0.0.1', r));
    const { port } = platform.address();
    origin = (host) => `https://${host}:${port}`;

    keyring = await startKeyring();
    home = freshHome();
    notes = join(home.HOME, 'Uni');
    mkdirSync(notes, { recursive: true });
    const data = appDataDir(home);
    mkdirSync(data, { recursive: true });
    writeFileSync(
      join(data, 'settings.json'),
      JSON.stringify({ canvasBaseUrl: origin(site), vaultPath: notes }),
    );
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    // The page syncs with the platform as it starts if a token is stored: let it start before the
    // tests store one, so the only requests they see are their own.
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 20000);
    const identity = await s.invoke('test_canvas_platform', { port, hosts: [site, files] });
    platform.setSecureContext(identity.ok);
  });
  after(async () => {
    await s?.stop();
    await keyring?.stop();
    platform?.close();
  });

  test('without a token nothing is sent', async () => {
    const args = { method: 'GET', path: '/api/v1/courses', query: [] };
    assert.deepEqual(await s.invoke('canvas_request', args), {
      err: 'Add your Canvas token in Settings',
    });
    assert.equal(seen.length, 0);
  });

  test('a request answers the status, the parsed body and the Link header', async () => {
    await s.invoke('secret_set', { key: 'canvas_token', value: token });
    const r = await s.invoke('canvas_request', {
      method: 'GET',
      path: '/api/v1/courses',
      query: [
        ['include[]', 'term'],
        ['per_page', '50'],
      ],
    });
    assert.deepEqual(r, {
      ok: {
        status: 200,
        body: [{ id: 101, course_code: 'COMP1000' }],
        link: `<${origin(site)}/api/v1/courses?page=2>; rel="next"`,
      },
    });
    assert.deepEqual(seen.at(-1), {
      host: `${site}:${platform.address().port}`,
      url: '/api/v1/courses?include%5B%5D=term&per_page=50',
      authorization: `Bearer ${token}`,
    });
    assert.deepEqual(await s.invoke('canvas_request', { method: 'POST', path: '/api/v1/x', query: [] }), {
      err: 'Unsupported Canvas method',
    });
  });

  test('an answer nested too deep cannot be read and the app carries on', async () => {
    await s.invoke('secret_set', { key: 'canvas_token', value: token });
    assert.deepEqual(await s.invoke('canvas_request', { method: 'GET', path: '/api/v1/deep', query: [] }), {
      err: 'Canvas returned non-JSON for deep',
    });
    const self = await s.invoke('canvas_request', { method: 'GET', path: '/api/v1/users/self', query: [] });
    assert.deepEqual(self.ok.body, { id: 9, short_name: 'Ada' });
  });

  test('a download lands in the notes folder and only the lookup carries the token', async () => {
    seen.length = 0;
    const dest = join(notes, 'COMP1000', 'Materials');
    const r = await s.invoke('canvas_download', { fileId: 42, destDir: dest, filename: null });
    const path = join(realpathSync(dest), 'Week 1: Cells.pdf');
    assert.deepEqual(r, { ok: { path, bytes: 8, content_type: 'application/pdf' } });
    assert.equal(readFileSync(path, 'utf8'), '%PDF-1.7');
    assert.deepEqual(
      seen.map((x) => [x.url, x.authorization ?? null]),
      [
        ['/api/v1/files/42', `Bearer ${token}`],
        ['/f/42?verifier=x', null],
        ['/f/42/bytes', null],
      ],
    );
    const appData = appDataDir(home);
    assert.deepEqual(
      await s.invoke('canvas_download', { fileId: 42, destDir: appData, filename: 'ai.json' }),
      {
        err: 'Download destination must be inside your notes folder or the app data folder',
      },
    );
  });

  test('a pasted token is checked with the platform and never stored by the check', async () => {
    await s.invoke('secret_set', { key: 'canvas_token', value: token });
    seen.length = 0;
    assert.deepEqual(await s.invoke('canvas_token_check', { token: 'typo' }), { ok: { status: 401 } });
    assert.deepEqual(await s.invoke('canvas_token_check', { token: ` ${token} ` }), { ok: { status: 200 } });
    assert.deepEqual(
      seen.map((x) => [x.url, x.authorization]),
      [
        ['/api/v1/users/self', 'Bearer typo'],
        ['/api/v1/users/self', `Bearer ${token}`],
      ],
    );
    const self = await s.invoke('canvas_request', { method: 'GET', path: '/api/v1/users/self', query: [] });
    assert.equal(self.ok.status, 200);
  });
});
