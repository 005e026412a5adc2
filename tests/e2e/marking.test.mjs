// An assessment's workspace marked against its rubric in the real app, through a mock provider:
// the samples go through the back end's stream, the run is saved in the workspace, and the use
// log and the acknowledgement show it. There is no workspace page yet, so a page script calls the
// workspace run the page will call.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { mockProvider, startWithKey, textStream } from './services.mjs';
import { notesHome } from './webdriver.mjs';
import { pageScript } from './pageScript.mjs';

const draft =
  '# Essay\n\nThe results show a steady rise over the decade. Three studies agree on the cause.\n';
// Two samples agree on C1 and one does not; C2 is the same in all three.
const levels = [
  ['D', 8],
  ['D', 8],
  ['C', 6.5],
];
const reply = (n) =>
  '```json\n' +
  JSON.stringify({
    criteria: [
      {
        criterionId: 'C1',
        level: levels[n][0],
        points: levels[n][1],
        quotes: ['The results show a steady rise'],
        reason: 'No conclusion.',
        nextLevel: 'Does it end with a conclusion?',
      },
      {
        criterionId: 'C2',
        level: 'C',
        points: 6.5,
        quotes: ['Three studies agree on the cause', 'Made up words here'],
        reason: 'Few sources.',
        nextLevel: 'Is each claim sourced?',
      },
    ],
  }) +
  '\n```';

async function mockAnthropic() {
  const requests = [];
  const mock = await mockProvider((body, res) => {
    const n = requests.length;
    requests.push({ at: Date.now(), body });
    // Each answer takes a moment, so the test can see the first one go alone.
    setTimeout(() => res.end(textStream(reply(n % 3))), 150);
  });
  return { ...mock, requests };
}

const markingScript = () => pageScript('marking.ts', 'lumoraMarking');

describe('marking a workspace in the real app', () => {
  const { home, notes } = notesHome();
  let keyring;
  let mock;
  let s;
  let base;

  before(async () => {
    const script = await markingScript();
    mock = await mockAnthropic();
    base = mock.base;
    ({ s, keyring } = await startWithKey(home));
    assert.equal(await s.run(`${script}; return typeof window.lumoraMarking.mark;`), 'function');
  });
  after(async () => {
    await s?.stop();
    mock?.server.close();
    await keyring?.stop();
  });

  test('is marked through the provider, saved as a run, and shows in the use log and statement', async () => {
    const r = await s.run('return window.lumoraMarking.mark(...arguments[0]);', [base, draft]);
    assert.equal(r?.__error, undefined, r?.__error);

    assert.equal(mock.requests.length, 3);
    const [first, ...rest] = mock.requests;
    for (const other of rest)
      assert.ok(other.at >= first.at + 100, 'a later sample went before the first came back');
    const material = first.body.messages[0].content.find((b) => b.type === 'document');
    assert.equal(material.title, 'Marking material');
    assert.match(material.source.data, /The results show a steady rise over the decade\./);
    assert.equal(first.body.tools, undefined);
    assert.deepEqual(r.steps, [
      'reading 0/3',
      'sampling 0/3',
      'sampling 1/3',
      'sampling 2/3',
      'sampling 3/3',
    ]);

    const [structure, evidence] = r.result.criteria;
    assert.equal(structure.level, 'D');
    assert.equal(Math.round(structure.agreement * 3), 2);
    assert.deepEqual(structure.evidence, [{ quote: 'The results show a steady rise', verified: true }]);
    assert.deepEqual(evidence.evidence, [{ quote: 'Three studies agree on the cause', verified: true }]);
    assert.deepEqual(r.result.total, { low: 13, median: 14.5, high: 14.5, outOf: 20 });
    assert.equal(r.summary.band, 'C');

    assert.match(r.saved.path, /^MERQ3243\/Assignments\/Essay\/marking\/\d{4}-\d\d-\d\d-run1\.md$/);
    const run = readFileSync(join(notes, r.saved.path), 'utf8');
    assert.match(run, /\| Estimated total \| 14\.5 \/ 20 \|/);
    assert.match(run, /## 1\. Structure\n\n<!-- criterion: r1 -->\n- \*\*Band:\*\* D\n/);

    assert.deepEqual(
      r.log.map((e) => [e.model, e.purpose]),
      [['claude-sonnet-5', 'check my draft against the rubric']],
    );
    const useNote = readFileSync(join(notes, r.dir, 'ai-use.md'), 'utf8');
    assert.match(useNote, /^---\ntags: \[lumora, ai-use\]\n---\n# AI use: Essay\n/);
    assert.match(
      useNote,
      /\n- \d{1,2} \w{3} \d{4}, \d\d:\d\d\. Claude Sonnet 5\. check my draft against the rubric\. <!-- lumora-ai-use \{/,
    );
    assert.match(
      r.statement,
      /^I acknowledge the use of Claude, version Claude Sonnet 5 \(claude-sonnet-5\), published by Anthropic \(https:\/\/claude\.ai\), in preparing Essay \(MERQ3243\)\. I used it to check my draft against the rubric \(\d{1,2} \w+ \d{4}\)\.$/,
    );
    assert.deepEqual(r.file, { path: `${r.dir}/ai-statement.md`, how: 'written' });
    assert.match(readFileSync(join(notes, r.file.path), 'utf8'), /Appendix: record of AI use/);
  });
});
