import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Session } from './webdriver.mjs';

// The symbols the voice model takes.
const vocabulary = new Set([
  ...';:,.!?—…"()“” \u0303ʣʥʦʨᵝꭧAIOQSTWYᵊabcdefhijklmnopqrstuvwxyzɑɐɒæβɔɕçɖðʤəɚɛɜɟɡɥɨɪʝɯɰŋɳɲɴø',
  ...'ɸθœɹɾɻʁɽʂʃʈʧʊʋʌɣɤχʎʒʔˈˌːʰʲ↓→↗↘ᵻ',
]);

const note = `## Week 5 notes

The lecture on **cell signalling** covered how hormones bind to receptors. I have read
chapter six, and we should record the lab results before Friday. Marks: the quiz is worth
15% of the unit, so don't leave the revision to the last minute!`;

describe('phonemes in the real app', () => {
  let s;
  before(async () => {
    s = await Session.start();
  });
  after(async () => {
    await s?.stop();
  });

  for (const british of [false, true]) {
    test(`a paragraph of a note reads as valid ${british ? 'British' : 'American'} phonemes`, async () => {
      const r = await s.run(
        `return window.__LUMORA_IPC__.invoke('test_phonemes', ${JSON.stringify({ text: note, accent: british ? 'gb' : 'us' })});`,
      );
      assert.equal(typeof r, 'string', JSON.stringify(r));
      assert.ok(!r.includes('❓'), r);
      const outside = [...r].filter((c) => !vocabulary.has(c));
      assert.deepEqual(outside, [], r);
      assert.ok(r.includes('ɹˈɛd'), r); // "have read"
      assert.ok(r.split(' ').filter(Boolean).length > 40, r);
    });
  }
});
