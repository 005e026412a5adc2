// The same corpus through two well-known sanitisers on Node, for comparison with
// quicklook_bench: sanitize-html with its defaults plus pictures and styles, and DOMPurify over
// a jsdom window.
//
//   node bench/quicklook/compare.mjs bench/quicklook/corpus
import fs from 'node:fs';
import path from 'node:path';
import createDOMPurify from 'dompurify';
import { JSDOM } from 'jsdom';
import sanitizeHtml from 'sanitize-html';

const corpus = process.argv[2];
if (!corpus) {
  console.error('usage: node compare.mjs <corpus folder>');
  process.exit(2);
}
const documents = fs
  .readdirSync(corpus)
  .filter((name) => fs.existsSync(path.join(corpus, name, 'Preview.html')))
  .sort()
  .map((name) => ({ name, html: fs.readFileSync(path.join(corpus, name, 'Preview.html'), 'utf8') }));

const purify = createDOMPurify(new JSDOM('').window);
const sanitisers = {
  'sanitize-html': (html) =>
    sanitizeHtml(html, {
      allowedTags: sanitizeHtml.defaults.allowedTags.concat(['img', 'style', 'font', 'center']),
      allowedAttributes: { '*': ['class', 'style', 'align', 'width', 'height'], img: ['src'] },
      allowVulnerableTags: true,
    }),
  DOMPurify: (html) => purify.sanitize(html, { WHOLE_DOCUMENT: true }),
};

for (const [label, sanitise] of Object.entries(sanitisers)) {
  console.log(`\n${label}`);
  console.log(
    `${'document'.padEnd(18)} ${'bytes'.padStart(10)} ${'ms/run'.padStart(10)} ${'MB/s'.padStart(10)}`,
  );
  let totalBytes = 0;
  let totalSeconds = 0;
  for (const { name, html } of documents) {
    sanitise(html);
    const bytes = Buffer.byteLength(html);
    const start = process.hrtime.bigint();
    let runs = 0;
    let seconds = 0;
    while (seconds < 1 || runs < 5) {
      sanitise(html);
      runs += 1;
      seconds = Number(process.hrtime.bigint() - start) / 1e9;
    }
    const mb = (bytes * runs) / 1e6;
    console.log(
      `${name.padEnd(18)} ${String(bytes).padStart(10)} ${((seconds * 1000) / runs).toFixed(3).padStart(10)} ${(mb / seconds).toFixed(1).padStart(10)}`,
    );
    totalBytes += mb;
    totalSeconds += seconds;
  }
  console.log(
    `${'all'.padEnd(18)} ${''.padStart(10)} ${''.padStart(10)} ${(totalBytes / totalSeconds).toFixed(1).padStart(10)}`,
  );
}
