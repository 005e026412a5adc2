// A conversation with an artifact and an attachment in the real app: saved into the notes folder,
// found again after the app restarts, and reopened intact. There is no chat page yet, so a page
// script calls the chat files' own functions through the shell's file-system plugin.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { build } from 'vite';

import { startKeyring } from './keyring.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';

async function chatScript() {
  const out = await build({
    configFile: false,
    logLevel: 'silent',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      target: 'safari16',
      lib: { entry: resolve('tests/e2e/fixtures/chatFiles.ts'), formats: ['iife'], name: 'lumoraChatFiles' },
    },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}

describe('a saved chat in the real app', () => {
  const home = freshHome();
  // The default notes folder, which the app may reach without the folder chooser's grant.
  const notes = join(home.HOME, 'Documents', 'Lumora');
  const reading = '# Week 3 reading\n\nA bond pays a coupon.\nIts yield moves against its price.\n';
  let script;
  let keyring;
  let s;

  before(async () => {
    script = await chatScript();
    keyring = await startKeyring();
    mkdirSync(notes, { recursive: true });
    mkdirSync(appDataDir(home), { recursive: true });
    writeFileSync(join(appDataDir(home), 'settings.json'), JSON.stringify({ vaultPath: notes }));
  });
  after(async () => {
    await s?.stop();
    await keyring?.stop();
  });

  const start = async () => {
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    assert.equal(await s.run(`${script}; return typeof window.lumoraChats;`), 'object');
  };
  const call = async (name, ...args) => {
    const r = await s.run(`return window.lumoraChats.${name}(...arguments[0]);`, args);
    assert.equal(r?.__error, undefined, r?.__error);
    return r;
  };

  test('is saved, found after a restart and reopened with its artifact and attachment', async () => {
    await start();
    const saved = await call('saveChat', '2026-03-10-bond-terms', reading);
    assert.deepEqual(saved, {
      path: 'Chats/2026-03-10-bond-terms.md',
      artifactsPath: 'Vessa/Artifacts/2026-03-10-bond-terms.json',
      attachmentPath: '_lumora/attachments/2026-03-10-bond-terms/Week 3 reading.md',
    });
    const transcript = readFileSync(join(notes, saved.path), 'utf8');
    assert.match(
      transcript,
      /^---\ntags: \[chat, tavelo\]\ntitle: "Turn this reading into a table of bond terms"\n/,
    );
    assert.match(
      transcript,
      /\n## You\n\n<!-- lumora:attachments \[\{"name":"Week 3 reading.md","kind":"text"/,
    );
    assert.match(transcript, /\n## Vessa\n\nI made a table of the terms. It is open beside the chat.\n$/);
    assert.equal(readFileSync(join(notes, saved.attachmentPath), 'utf8'), reading);
    assert.ok(existsSync(join(notes, saved.artifactsPath)));

    await s.stop();
    s = undefined;
    await start();
    const back = await call('reopenChat', '2026-03-10-bond-terms');
    assert.deepEqual(back.list, [
      {
        id: '2026-03-10-bond-terms',
        title: 'Turn this reading into a table of bond terms',
        turns: 2,
        preview: 'Hey! Can you turn this reading into a table of bond terms?',
      },
    ]);
    assert.deepEqual(back.chat, {
      title: 'Turn this reading into a table of bond terms',
      units: ['MERQ3243'],
      turns: [
        {
          role: 'user',
          text: 'Hey! Can you turn this reading into a table of bond terms?',
          attachments: [{ name: 'Week 3 reading.md', kind: 'text', vaultPath: saved.attachmentPath }],
        },
        { role: 'assistant', text: 'I made a table of the terms. It is open beside the chat.' },
      ],
    });
    assert.deepEqual(back.artifacts, [
      {
        id: 'a1',
        kind: 'table',
        title: 'Bond terms',
        versions: [
          {
            n: 1,
            content: '| Term | Meaning |\n|---|---|\n| Coupon | Interest paid |\n| Yield | Return on price |',
            turn: 0,
          },
        ],
      },
    ]);
    assert.deepEqual(back.attachments, [
      {
        turn: 0,
        files: [{ name: 'Week 3 reading.md', kind: 'text', text: reading, vaultPath: saved.attachmentPath }],
      },
    ]);
  });
});
