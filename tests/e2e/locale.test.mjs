// The web view speaks the desktop's language: started under an Australian locale, or with
// Australian formats, the page's language and its dates are Australian.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { freshHome, Session } from './webdriver.mjs';

const facts = `({
  language: navigator.language,
  date: new Date(2026, 2, 5).toLocaleDateString(),
})`;

test('the page takes its language and date order from LC_TIME or LANG', async () => {
  for (const [lang, time, language, date] of [
    ['en_AU.UTF-8', '', 'en-AU', '05/03/2026'],
    ['en_US.UTF-8', '', 'en-US', '3/5/2026'],
    // The desktop's formats setting: US English words with Australian dates.
    ['en_US.UTF-8', 'en_AU.UTF-8', 'en-AU', '05/03/2026'],
  ]) {
    const s = await Session.start({ home: { ...freshHome(), LC_ALL: '', LC_TIME: time, LANG: lang } });
    try {
      assert.deepEqual(await s.eval(facts), { language, date }, `${lang} ${time}`);
    } finally {
      await s.stop();
    }
  }
});
