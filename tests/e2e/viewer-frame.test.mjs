// A Quick Look page in the viewer's frame, in Chromium: a page written to fetch and run whatever
// it can, shown through the built app, reaches no server and runs no script.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { chromiumSuite } from './browser.mjs';

describe('the preview frame', () => {
  const chromium = chromiumSuite({ testPages: true });
  const requests = [];
  let outside;
  let elsewhere;

  before(async () => {
    outside = createServer((req, res) => {
      requests.push(req.url);
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' }).end('x');
    });
    await new Promise((ok) => outside.listen(0, '127.0.0.1', ok));
    elsewhere = `http://127.0.0.1:${outside.address().port}`;
  });
  after(() => new Promise((ok) => outside.close(ok)));

  /** A shell that holds one Word file in the notes folder and previews it as the hostile page. */
  const shell = (page) => `(() => {
    const vault = '/home/alex/Documents/Lumora';
    const bytes = new TextEncoder().encode('PK\\u0003\\u0004word/document.xml');
    const preview = { kind: 'document', pages: [${JSON.stringify(page)}], pictures: [], width: 800, height: null, labels: [], pdf: null, omitted: 0 };
    const info = (path) => {
      if (path === vault) return { isFile: false, isDirectory: true, isSymlink: false, size: 0, mtime: null, atime: null, birthtime: null, readonly: false, mode: 493 };
      if (path === vault + '/hostile.docx') return { isFile: true, isDirectory: false, isSymlink: false, size: bytes.length, mtime: 1767225600000, atime: null, birthtime: null, readonly: false, mode: 420 };
      throw 'No such file or directory: ' + path;
    };
    const commands = {
      settings_defaults: () => ({ vaultPath: vault }),
      'plugin:store|load': () => 1,
      'plugin:store|get': (a) => (a.key === 'vaultPath' ? [vault, true] : [null, false]),
      'plugin:fs|stat': (a) => info(a.path),
      'plugin:fs|exists': (a) => { try { info(a.path); return true; } catch { return false; } },
      'plugin:fs|read_file': (a) => { info(a.path); return bytes.buffer; },
      quicklook_preview: () => preview,
    };
    let next = 1;
    window.__messages = [];
    window.addEventListener('message', (e) => window.__messages.push(String(e.data)));
    window.__LUMORA_IPC__ = {
      async invoke(cmd, args) {
        if (!(cmd in commands)) throw 'Command ' + cmd + ' not found';
        return commands[cmd](args || {});
      },
      registerChannel() { return next++; },
      dropChannel() {},
      listen() { return next++; },
      unlisten() {},
    };
  })();`;

  test('makes no request and runs no script', async () => {
    const hostile = [
      '<!DOCTYPE html><html><head>',
      `<meta http-equiv="refresh" content="0;url=${elsewhere}/refresh">`,
      `<link rel="stylesheet" href="${elsewhere}/sheet.css">`,
      `<style>body{background:url(${elsewhere}/background.png)}</style>`,
      `<script>parent.postMessage('script ran', '*'); fetch('${elsewhere}/fetch');</script>`,
      '</head><body><p>Essay plan</p>',
      `<img src="${elsewhere}/picture.png">`,
      `<img src="missing" onerror="parent.postMessage('handler ran', '*'); new Image().src='${elsewhere}/onerror'">`,
      `<iframe src="${elsewhere}/frame"></iframe>`,
      `<form action="${elsewhere}/form"><input autofocus onfocus="parent.postMessage('focus ran', '*')"></form>`,
      `<a id="go" href="${elsewhere}/link" target="_top">go</a>`,
      '</body></html>',
    ].join('');
    const context = await chromium.browser.newContext();
    await context.addInitScript(shell(hostile));
    const page = await context.newPage();
    await page.goto(`${chromium.server.origin}/index.html#/document?path=hostile.docx`);
    const frame = page.locator('iframe[title="hostile.docx, page 1"]');
    await frame.waitFor({ timeout: 15_000 });
    assert.equal(await frame.getAttribute('sandbox'), '');
    assert.equal(await frame.getAttribute('referrerpolicy'), 'no-referrer');
    // The page is there and drawn: its text shows inside the frame.
    await page.frameLocator('iframe[title="hostile.docx, page 1"]').getByText('Essay plan').waitFor();
    await page
      .frameLocator('iframe[title="hostile.docx, page 1"]')
      .locator('#go')
      .click({ timeout: 2_000 })
      .catch(() => {});
    await page.waitForTimeout(1_500);
    assert.deepEqual(requests, []);
    assert.deepEqual(await page.evaluate(() => window.__messages), []);
    assert.match(page.url(), /#\/document\?path=hostile\.docx$/);
    await context.close();
  });
});
