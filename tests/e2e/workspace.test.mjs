// The assignment workspace page in the real app: a student opens it from Deadlines, builds the
// rubric, writes and saves the draft, and marks it through a loopback mock provider that the app's
// own stream command reaches; the run is saved in the workspace and shows in the use log.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { mockProvider, startWithKey, textStream } from './services.mjs';
import { notesHome } from './webdriver.mjs';

const reply = JSON.stringify({
  criteria: [
    {
      criterionId: 'c1',
      level: 'D',
      points: 7.5,
      quotes: ['The results show a steady rise'],
      reason: 'No conclusion.',
      nextLevel: 'Does it end with a conclusion?',
    },
    {
      criterionId: 'c2',
      level: 'C',
      points: 6.5,
      quotes: ['Three studies agree on the cause'],
      reason: 'Few sources.',
      nextLevel: 'Is each claim sourced?',
    },
  ],
});

const draft =
  '# Essay\n\nThe results show a steady rise over the decade. Three studies agree on the cause.\n';

// Runs in the page: React reads a field's value through its own setter.
const helpers = `
  const byText = (sel, text) => [...document.querySelectorAll(sel)].find((e) => e.textContent.trim() === text);
  const press = (sel, text) => { const b = byText(sel, text); if (!b) throw new Error('no ' + text); b.click(); };
  const type = (el, value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const wait = async (test, ms = 10000) => {
    const end = Date.now() + ms;
    for (;;) { const v = test(); if (v) return v; if (Date.now() > end) throw new Error('timed out: ' + test); await new Promise((r) => setTimeout(r, 50)); }
  };
`;

describe('the assignment workspace page in the real app', () => {
  const { home, notes } = notesHome();
  const requests = [];
  let keyring;
  let server;
  let s;

  before(async () => {
    const mock = await mockProvider((body, res) => {
      requests.push(body);
      setTimeout(() => res.end(textStream(reply)), 50);
    });
    server = mock.server;
    ({ s, keyring } = await startWithKey(home, { LUMORA_E2E_PROVIDER_BASE: mock.base }));
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
    await s.run(`
      localStorage.setItem('lumora-manual', JSON.stringify([
        { id: 'm1', unit: 'MERQ3243', name: 'Essay', weight: 30, due: new Date(Date.now() + 7 * 864e5).toISOString(), kind: 'assignment' },
      ]));
      location.hash = '#/deadlines?id=m1';
      location.reload();
      return true;`);
    await new Promise((r) => setTimeout(r, 300));
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  });
  after(async () => {
    await s?.stop();
    server?.close();
    await keyring?.stop();
  });

  test('opens from Deadlines, saves the draft and keeps a marking run against the rubric', async () => {
    const dir = join(notes, 'MERQ3243', 'Assignments', 'Essay');
    // Start on the next deadline makes the workspace and opens it by its folder; the details
    // drawer then leads to the same page.
    const started = await s.run(`${helpers}
      const start = await wait(() => document.querySelector('section[aria-label="Next due"] button'));
      start.click();
      await wait(() => document.querySelector('[data-slot=workspace-page]'));
      return location.hash;`);
    assert.equal(started?.__error, undefined, started?.__error);
    assert.match(
      decodeURIComponent(started),
      /^#\/units\/MERQ3243\/assessments\/MERQ3243\/Assignments\/Essay/,
    );
    const opened = await s.run(`${helpers}
      location.hash = '#/deadlines?id=m1';
      // The drawer's list of folders may be up to 30 s old; either button leads to the same folder.
      const open = await wait(() =>
        byText('aside[aria-label="Deadline details"] button', 'Open workspace') ||
        byText('aside[aria-label="Deadline details"] button', 'Start workspace'));
      open.click();
      await wait(() => document.querySelector('[data-slot=workspace-page]'));
      return location.hash;`);
    assert.equal(opened?.__error, undefined, opened?.__error);
    assert.match(
      decodeURIComponent(opened),
      /^#\/units\/MERQ3243\/assessments\/MERQ3243\/Assignments\/Essay/,
    );

    // The rubric, built by hand on the Brief tab, and the draft, written in the editor: one save.
    const saved = await s.run(`${helpers}
      press('[role=tab]', [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith('Brief')).textContent.trim());
      await wait(() => document.querySelector('[data-slot=rubric-source]'));
      press('[data-slot=rubric-source] button, [data-slot=rubric-source] [role=radio]', 'Build it by hand');
      for (const [name, points] of [['Structure', '10'], ['Use of evidence', '10']]) {
        const [crit, pts] = await wait(() => {
          const inputs = document.querySelectorAll('[data-slot=rubric-source] input');
          return inputs.length >= 2 ? inputs : null;
        });
        type(crit, name);
        type(pts, points);
        await new Promise((r) => setTimeout(r, 30));
        press('[data-slot=rubric-source] button', 'Add criterion');
        await new Promise((r) => setTimeout(r, 30));
      }
      await wait(() => document.querySelector('[data-slot=rubric-card]'));
      press('[role=tab]', [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith('Your files')).textContent.trim());
      const open = await wait(() => document.querySelector('tr[data-file="draft.md"] button'));
      open.click();
      const area = await wait(() => document.querySelector('textarea[aria-label="draft.md"]'));
      type(area, ${JSON.stringify(draft)});
      await wait(() => document.querySelector('[data-slot=unsaved]'));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));
      await wait(() => !document.querySelector('[data-slot=unsaved]'));
      return [...document.querySelectorAll('[data-slot=words-by-heading] li')].map((l) => l.textContent);`);
    assert.equal(saved?.__error, undefined, saved?.__error);
    assert.deepEqual(saved, ['Essay15']);
    assert.equal(readFileSync(join(dir, 'draft.md'), 'utf8'), draft);
    assert.match(readFileSync(join(dir, 'rubric.md'), 'utf8'), /## Structure\n- id: `c1`\n- points: 10\n/);

    const marked = await s.run(`${helpers}
      press('[role=tab]', [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith('Mark')).textContent.trim());
      const mark = await wait(() => byText('[data-slot=marking-view] button', 'Mark my work'));
      mark.click();
      const send = await wait(() => byText('[data-slot=ai-consent] button', 'Send'));
      const asked = document.querySelector('[data-slot=ai-consent]').textContent;
      send.click();
      await wait(() => document.querySelector('[data-slot=estimated-result]'), 20000).catch(() => { throw new Error(document.querySelector('[data-slot=marking-view]').textContent); });
      press('[data-slot=estimated-result] button', 'Save this run');
      await wait(() => byText('[data-slot=estimated-result] button', 'Saved'));
      await wait(() => document.querySelector('[data-slot=marking-history]'));
      return { asked, history: document.querySelector('[data-slot=marking-history]').textContent };`);
    assert.equal(marked?.__error, undefined, marked?.__error);
    assert.match(marked.asked, /^Send this to Anthropic\?/);
    assert.match(marked.asked, /draft\.md/);
    assert.equal(requests.length, 3);
    assert.match(marked.history, /Estimated 14 of 20/);

    const runs = readdirSync(join(dir, 'marking')).filter((n) => /-run\d+\.md$/.test(n));
    assert.equal(runs.length, 1);
    assert.match(readFileSync(join(dir, 'marking', runs[0]), 'utf8'), /\| Estimated total \| 14 \/ 20 \|/);
    assert.ok(existsSync(join(dir, 'ai-use.md')));
    assert.match(readFileSync(join(dir, 'ai-use.md'), 'utf8'), /check my draft against the rubric/);

    const log = await s.run(`${helpers}
      press('[role=tab]', [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith('Brief')).textContent.trim());
      const el = await wait(() => document.querySelector('[data-slot=ai-use-log]'));
      return el.textContent;`);
    assert.equal(log?.__error, undefined, log?.__error);
    assert.match(log, /Your AI use, 1 time/);
    assert.match(log, /I acknowledge the use of Claude/);
  });
});
