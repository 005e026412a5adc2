// Makes the benchmark corpus: office documents written here, converted to Word and Excel files
// with LibreOffice, and exported back to HTML by LibreOffice, laid out as a preview folder
// (Preview.html beside its pictures, named Attachment1.png and on).
//
//   node bench/quicklook/make-corpus.mjs [soffice]
//
// Needs LibreOffice (Debian: libreoffice-writer-nogui libreoffice-calc-nogui). The corpus is
// committed, so the benchmark itself does not need LibreOffice.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const here = path.dirname(new URL(import.meta.url).pathname);
const corpus = path.join(here, 'corpus');
const soffice = process.argv[2] ?? 'soffice';

// A fixed sequence, so the corpus is the same every time it is made.
let seed = 20240219;
const rand = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const pick = (list) => list[Math.floor(rand() * list.length)];

const words = `cell membrane protein enzyme substrate pathway receptor signal gradient osmosis
diffusion transport mitochondria energy glucose respiration lecture tutorial assessment rubric
criteria evidence analysis argument structure reference citation method result discussion
hypothesis variable sample population survey interview theme framework policy economy market
demand supply elasticity equilibrium revenue cost margin tax welfare statute contract tort duty
negligence damages precedent court appeal judgment reasoning principle law theory model data
graph trend outlier regression correlation probability distribution mean median variance`.split(/\s+/);

const sentence = () => {
  const n = 8 + Math.floor(rand() * 14);
  const s = Array.from({ length: n }, () => pick(words)).join(' ');
  return s[0].toUpperCase() + s.slice(1) + '.';
};
const paragraph = () => {
  const parts = Array.from({ length: 2 + Math.floor(rand() * 4) }, sentence);
  // Some runs of formatting, as students' documents have.
  const k = Math.floor(rand() * parts.length);
  const styles = [
    (t) => `<b>${t}</b>`,
    (t) => `<i>${t}</i>`,
    (t) => `<span style="color:#1f4e79">${t}</span>`,
    (t) => `<span style="font-family:'Courier New'">${t}</span>`,
    (t) => `<u>${t}</u>`,
  ];
  parts[k] = pick(styles)(parts[k]);
  return `<p>${parts.join(' ')}</p>`;
};

function png(width, height, seedColour) {
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const v = (x * 7 + y * 13 + seedColour) & 0xff;
      row[1 + x * 3] = v;
      row[2 + x * 3] = (v * 3 + seedColour) & 0xff;
      row[3 + x * 3] = 255 - v;
    }
    rows.push(row);
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(body));
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const image = (n, w = 160, h = 100) =>
  `<p><img src="data:image/png;base64,${png(w, h, n * 37).toString('base64')}" width="${w}" height="${h}"></p>`;

const table = (rows, cols, head) => {
  const cell = (r, c) =>
    r === 0 ? `<th>${head[c % head.length]}</th>` : `<td>${pick(words)} ${Math.floor(rand() * 100)}</td>`;
  const body = Array.from(
    { length: rows },
    (_, r) => `<tr>${Array.from({ length: cols }, (_, c) => cell(r, c)).join('')}</tr>`,
  );
  return `<table border="1" cellpadding="4">${body.join('')}</table>`;
};

function writerDocument(title, sections, paragraphsPer, pictures) {
  const parts = [`<h1>${title}</h1>`];
  for (let s = 0; s < sections; s++) {
    parts.push(`<h2>${sentence().slice(0, 40)}</h2>`);
    for (let p = 0; p < paragraphsPer; p++) parts.push(paragraph());
    parts.push(`<ul>${Array.from({ length: 4 }, () => `<li>${sentence()}</li>`).join('')}</ul>`);
    if (pictures) parts.push(image(s % pictures));
    if (s % 3 === 1) parts.push(table(6, 4, ['Criterion', 'Weight', 'Mark', 'Comment']));
    parts.push(`<p>See <a href="https://example.edu/unit/${s}">the unit page</a>.</p>`);
  }
  return `<html><head><meta charset="utf-8"><title>${title}</title></head><body>${parts.join('\n')}</body></html>`;
}

function csv(rows, cols) {
  const lines = [Array.from({ length: cols }, (_, c) => `Column ${c + 1}`).join(',')];
  for (let r = 0; r < rows; r++)
    lines.push(
      Array.from({ length: cols }, (_, c) =>
        c === 0 ? `S${1000 + r}` : c % 3 === 0 ? pick(words) : (rand() * 100).toFixed(1),
      ).join(','),
    );
  return lines.join('\n') + '\n';
}

const documents = [
  {
    name: 'lecture-notes',
    ext: 'html',
    to: 'docx:MS Word 2007 XML',
    text: writerDocument('Week 3: Cell transport', 6, 8, 2),
  },
  {
    name: 'assignment-brief',
    ext: 'html',
    to: 'docx:MS Word 2007 XML',
    text: writerDocument('Assignment 2 brief', 4, 5, 1),
  },
  {
    name: 'report',
    ext: 'html',
    to: 'docx:MS Word 2007 XML',
    text: writerDocument('Research report', 30, 10, 6),
  },
  { name: 'marks', ext: 'csv', to: 'xlsx:Calc MS Excel 2007 XML', text: csv(400, 8) },
  { name: 'timetable', ext: 'csv', to: 'xlsx:Calc MS Excel 2007 XML', text: csv(60, 6) },
];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quicklook-corpus-'));
const profile = `-env:UserInstallation=file://${work}/profile`;
const convert = (file, to, outdir) =>
  execFileSync(soffice, [profile, '--headless', '--convert-to', to, '--outdir', outdir, file], {
    stdio: 'ignore',
  });

fs.rmSync(corpus, { recursive: true, force: true });
for (const doc of documents) {
  const source = path.join(work, `${doc.name}.${doc.ext}`);
  fs.writeFileSync(source, doc.text);
  convert(source, doc.to, work);
  const office = path.join(work, `${doc.name}.${doc.to.split(':')[0]}`);
  const out = path.join(work, `${doc.name}-html`);
  fs.mkdirSync(out);
  convert(office, 'html', out);
  let html = fs.readFileSync(path.join(out, `${doc.name}.html`), 'utf8');
  const folder = path.join(corpus, doc.name);
  fs.mkdirSync(folder, { recursive: true });
  let n = 0;
  for (const file of fs.readdirSync(out).sort()) {
    if (file === `${doc.name}.html`) continue;
    const name = `Attachment${++n}${path.extname(file).toLowerCase()}`;
    fs.copyFileSync(path.join(out, file), path.join(folder, name));
    html = html.split(file).join(name);
  }
  fs.writeFileSync(path.join(folder, 'Preview.html'), html);
  console.log(`${doc.name}: ${html.length} characters, ${n} attachments`);
}
fs.rmSync(work, { recursive: true, force: true });
