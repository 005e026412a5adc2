import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

const build = process.env.LUMORA_BUILD_DIR ?? join(process.cwd(), 'build');

// The symbols the voice model takes, and their input ids.
const vocabulary = new Set([
  ...';:,.!?—…"()“” \u0303ʣʥʦʨᵝꭧAIOQSTWYᵊabcdefhijklmnopqrstuvwxyzɑɐɒæβɔɕçɖðʤəɚɛɜɟɡɥɨɪʝɯɰŋɳɲɴø',
  ...'ɸθœɹɾɻʁɽʂʃʈʧʊʋʌɣɤχʎʒʔˈˌːʰʲ↓→↗↘ᵻ',
]);
const ids = new Set([
  1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 31, 33, 35, 36, 39, 41,
  42, 43, 44, 45, 46, 47, 48, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69,
  70, 71, 72, 75, 76, 77, 78, 80, 81, 82, 83, 85, 86, 87, 90, 92, 99, 101, 102, 103, 110, 111, 112, 113, 114,
  115, 116, 118, 119, 120, 123, 125, 126, 128, 129, 130, 131, 132, 133, 135, 136, 138, 139, 140, 142, 143,
  147, 148, 156, 157, 158, 162, 164, 169, 171, 172, 173, 177,
]);

const note = `## Week 5 notes

The lecture on **cell signalling** covered how hormones bind to receptors. I have read
chapter six, and we should record the lab results before Friday. Marks: the quiz is worth
15% of the unit, so don't leave the revision to the last minute!`;

const home = freshHome();
const pack = join(appDataDir(home), 'voice', 'kokoro-1.0');

// The build's own lexicon documents stand in for the voice pack's dictionaries.
function installDictionaries() {
  mkdirSync(pack, { recursive: true });
  for (const name of ['us_gold.json', 'us_silver.json', 'gb_gold.json', 'gb_silver.json']) {
    copyFileSync(join(build, 'lexiphon', 'data', name), join(pack, name));
  }
}

describe('phonemes in the real app', () => {
  let s;
  before(async () => {
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  const phonemes = (text, accent) =>
    s.run(
      `return window.__LUMORA_IPC__.invoke('test_phonemes', ${JSON.stringify({ text, accent })}).catch((e) => ({ error: String(e) }));`,
    );

  test('without the pack the phonemiser says the dictionary cannot be read, then loads once it is there', async () => {
    const r = await phonemes('hello', 'us');
    assert.equal(r.error, "Couldn't read Vessa's dictionary (No such file or directory)");
    installDictionaries();
    const again = await phonemes('hello', 'us');
    assert.ok(Array.isArray(again) && again[0].ids.length > 0, JSON.stringify(again));
  });

  for (const british of [false, true]) {
    const accent = british ? 'gb' : 'us';
    test(`a note reads as valid ${british ? 'British' : 'American'} ids, sentence by sentence`, async () => {
      const r = await phonemes(note, accent);
      assert.ok(Array.isArray(r), JSON.stringify(r));
      assert.ok(r.length >= 3, JSON.stringify(r));
      for (const sentence of r) {
        assert.ok(sentence.ids.length > 0, JSON.stringify(sentence));
        assert.ok(
          sentence.ids.every((id) => ids.has(id)),
          JSON.stringify(sentence),
        );
        assert.deepEqual(sentence.unread, [], JSON.stringify(sentence));
        assert.deepEqual(
          [...sentence.phonemes].filter((c) => !vocabulary.has(c)),
          [],
        );
      }
      const all = r.map((sentence) => sentence.phonemes).join(' ');
      assert.ok(all.includes('ɹˈɛd'), all); // "have read"
      assert.ok(all.split(' ').filter(Boolean).length > 40, all);
    });

    test(`words no ${british ? 'British' : 'American'} reading knows are reported and the rest is still said`, async () => {
      const r = await phonemes('The letters αβγ come from Greek. Tokyo is 東京 👋 in Japanese.', accent);
      assert.ok(Array.isArray(r), JSON.stringify(r));
      assert.deepEqual(
        r.flatMap((sentence) => sentence.unread),
        ['αβγ', '東京'],
      );
      for (const sentence of r) {
        assert.ok(sentence.ids.length > 10, JSON.stringify(sentence));
        assert.ok(
          sentence.ids.every((id) => ids.has(id)),
          JSON.stringify(sentence),
        );
      }
    });
  }
});
