/// <reference types="node" />
import { existsSync, readdirSync, readFileSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectNotes } from '../index';
import { openTestVault, type TestVault } from '../testing/testVault';
import {
  cacheFilePath,
  cacheKey,
  cancelledText,
  clearExtractionCache,
  extractText,
  setExtractWorkerFactory,
  tooLongText,
  type ExtractWorker,
} from './index';
import { fnv1a } from './cacheKey';
import { buildPdf, buildPptx, utf8 } from './testing/fixtures';
import type { WorkerAnswer } from './types';

let t: TestVault | undefined;
beforeEach(() => {
  clearExtractionCache();
  setExtractWorkerFactory(() => {
    throw new Error('no workers in this test');
  });
});
afterEach(() => {
  vi.useRealTimers();
  setExtractWorkerFactory(null);
  t?.cleanup();
  t = undefined;
  connectNotes(null);
});

describe('cache keys', () => {
  it('hashes each UTF-16 unit as its low byte, then its high byte', () => {
    // FNV-1a-32 of the bytes 61 00, and of E9 00, worked out apart from this code.
    expect(fnv1a('a')).toBe('2b24d044');
    expect(fnv1a('é')).toBe('59fb6f0c');
    expect(fnv1a('')).toBe('811c9dc5');
  });

  it.each([
    ['a learning-platform download by its file id', '/n/COMP/files/12345-slides.pdf', '12345', '12345'],
    ['an odd file id made safe', '/n/x.pdf', '../a b', 'a-b'],
  ])('%s', (_what, path, id, key) => {
    expect(cacheKey(path, id)).toBe(key);
  });

  it('keeps two files with the same digit prefix apart', () => {
    const a = cacheKey('/n/COMP/2024-notes.pdf');
    const b = cacheKey('/n/COMP/2024-slides.pdf');
    expect(a).not.toBe(b);
    expect(a).toBe(`${fnv1a('/n/COMP/2024-notes.pdf')}-2024-notes`);
  });

  it('makes the name safe and short', () => {
    const key = cacheKey(`/n/${'é'.repeat(100)}.pdf`);
    expect(key).toMatch(/^[0-9a-f]{8}-[-]+$/);
    expect(key.length).toBe(80);
  });

  it.each([
    ['/n/COMP/Week 3/slides.pdf', '/n/COMP/Week 3/_extracted/'],
    ['/n/COMP/Assignments/Essay/files/brief.pdf', '/n/COMP/Assignments/Essay/_extracted/'],
  ])('keeps the cache of %s in %s', (path, folder) => {
    expect(cacheFilePath(path).startsWith(folder)).toBe(true);
  });
});

describe('extractText from bytes', () => {
  it('refuses a file over the limit before classifying it', async () => {
    const big = new Uint8Array(70 * 1_048_576);
    await expect(extractText(big, { name: 'big.pdf' })).rejects.toThrow(
      'That file is 70 MB; Lumora extracts files up to 64 MB',
    );
  });

  it.each([
    [
      'a picture',
      [0x89, 0x50, 0x4e, 0x47, 0, 0],
      'p.png',
      'Images are sent to the model as pictures, not text.',
    ],
    [
      'a BMP',
      [0x42, 0x4d, 0, 0, 0],
      'p.bmp',
      "BMP images can't be sent to the model. Convert it to PNG or JPEG.",
    ],
  ])('does not extract %s and says why', async (_what, bytes, name, note) => {
    const r = await extractText(Uint8Array.from(bytes), { name });
    expect(r).toMatchObject({ text: '', chars: 0, note });
  });

  it('takes a text second argument as the MIME type', async () => {
    const r = await extractText(utf8('plain words'), 'text/plain');
    expect(r).toMatchObject({ kind: 'text', text: 'plain words', mimeType: 'text/plain' });
  });
});

describe('extractText by path', () => {
  it('needs the desktop app', async () => {
    await expect(extractText('/x/y.pdf')).rejects.toThrow(
      'File extraction is only available in the Lumora desktop app',
    );
  });

  it('checks the size before reading a byte', async () => {
    const reads: string[] = [];
    t = openTestVault({ readFile: async (p) => (reads.push(p), new Uint8Array()) });
    const path = t.put('big.pdf', '');
    truncateSync(path, 70 * 1_048_576);
    await expect(extractText(path)).rejects.toThrow('That file is 70 MB; Lumora extracts files up to 64 MB');
    expect(reads).toEqual([]);
  });

  it('names a file it cannot find', async () => {
    t = openTestVault();
    await expect(extractText(join(t.vault, 'gone.pdf'))).rejects.toThrow("Couldn't read gone.pdf");
  });

  it("keeps a workspace file's text in the workspace's _extracted folder, and serves it from there", async () => {
    t = openTestVault();
    const path = t.put('COMP1010/Assignments/Essay/files/brief.pdf', buildPdf([['The brief']]));
    const first = await extractText(path);
    expect(first).toMatchObject({ kind: 'pdf', source: 'extracted' });
    const cacheDir = join(t.vault, 'COMP1010/Assignments/Essay/_extracted');
    const [file] = readdirSync(cacheDir);
    const kept = JSON.parse(readFileSync(join(cacheDir, file), 'utf8'));
    expect(kept).toMatchObject({
      v: 1,
      size: expect.any(Number),
      maxChars: 200_000,
      mimeType: 'application/pdf',
    });

    clearExtractionCache();
    // A cached answer never reads the file.
    writeFileSync(path, buildPdf([['The brief']]));
    utimesSync(path, kept.mtimeMs / 1000, kept.mtimeMs / 1000);
    const again = await extractText(path);
    expect(again).toMatchObject({ source: 'cache', text: first.text });
  });

  it('trusts the disk cache only while size and modification time match', async () => {
    t = openTestVault();
    const path = t.put('Notes/a.md', 'first');
    await extractText(path);
    clearExtractionCache();
    writeFileSync(path, 'second, longer');
    const r = await extractText(path);
    expect(r).toMatchObject({ source: 'extracted', text: 'second, longer' });
  });

  it('never serves a short extraction to a caller that asked for more, nor a long one past a cap', async () => {
    t = openTestVault();
    const path = t.put('Notes/long.md', 'abcdefghijklmnopqrstuvwxyz');
    const short = await extractText(path, { maxChars: 5 });
    expect(short).toMatchObject({ text: 'abcde…', truncated: true });

    clearExtractionCache();
    const whole = await extractText(path, { maxChars: 100 });
    expect(whole).toMatchObject({
      text: 'abcdefghijklmnopqrstuvwxyz',
      truncated: false,
      source: 'extracted',
    });

    clearExtractionCache();
    const capped = await extractText(path, { maxChars: 3 });
    expect(capped).toMatchObject({ text: 'abc…', truncated: true, chars: 4, source: 'cache' });
  });

  it('never writes a deck to the disk cache, nor anything outside the notes folder', async () => {
    t = openTestVault();
    const deck = t.put('COMP1010/deck.pptx', buildPptx([{ paragraphs: ['Hi'] }]));
    await extractText(deck);
    expect(existsSync(join(t.vault, 'COMP1010/_extracted'))).toBe(false);

    const outside = join(t.base, 'outside.md');
    writeFileSync(outside, 'loose');
    await extractText(outside);
    expect(existsSync(join(t.base, '_extracted'))).toBe(false);
  });

  it('answers a repeat from memory without reading the file, by path, size, time and cap', async () => {
    let reads = 0;
    t = openTestVault({ readFile: async (p) => (reads++, new Uint8Array(readFileSync(p))) });
    const path = t.put('a.md', 'remembered');
    await extractText(path, { cache: false });
    const again = await extractText(path, { cache: false });
    expect(again.source).toBe('cache');
    await extractText(path, { cache: false, maxChars: 4 });
    expect(reads).toBe(2);
  });

  it('forgets the least recently used of more than 32', async () => {
    let reads = 0;
    t = openTestVault({ readFile: async (p) => (reads++, new Uint8Array(readFileSync(p))) });
    const paths = Array.from({ length: 33 }, (_, i) => t!.put(`n${i}.md`, `note ${i}`));
    for (const p of paths) await extractText(p, { cache: false });
    await extractText(paths[32], { cache: false });
    expect(reads).toBe(33);
    await extractText(paths[0], { cache: false });
    expect(reads).toBe(34);
  });
});

/** A worker the test answers by hand. */
function fakeWorker() {
  const posted: { id: number; name: string }[] = [];
  let terminated = 0;
  const w: ExtractWorker = {
    onmessage: null,
    onerror: null,
    postMessage: (m) => posted.push(m as { id: number; name: string }),
    terminate: () => void terminated++,
  };
  return {
    w,
    posted,
    terminated: () => terminated,
    answer: (a: WorkerAnswer) => w.onmessage?.({ data: a } as MessageEvent<WorkerAnswer>),
    fail: () => w.onerror?.(new Event('error')),
  };
}

const ok = (id: number, text: string): WorkerAnswer => ({
  id,
  ok: true,
  result: {
    kind: 'text',
    text,
    chars: text.length,
    truncated: false,
    mimeType: 'text/plain',
    name: 'x',
    source: 'extracted',
  },
});

describe('the worker protocol', () => {
  it('matches answers that come back out of order by their number', async () => {
    const fake = fakeWorker();
    setExtractWorkerFactory(() => fake.w);
    const a = extractText(utf8('a'), { name: 'a.txt' });
    const b = extractText(utf8('b'), { name: 'b.txt' });
    await vi.waitFor(() => expect(fake.posted).toHaveLength(2));
    // pdf.js inside the worker says hello on the same port; that is no answer.
    fake.w.onmessage?.({
      data: { sourceName: 'worker', action: 'ready' },
    } as unknown as MessageEvent<WorkerAnswer>);
    fake.answer(ok(fake.posted[1].id, 'for b'));
    fake.answer(ok(fake.posted[0].id, 'for a'));
    expect((await a).text).toBe('for a');
    expect((await b).text).toBe('for b');
  });

  it('passes the worker’s own failure on unchanged', async () => {
    const fake = fakeWorker();
    setExtractWorkerFactory(() => fake.w);
    const a = extractText(utf8('a'), { name: 'a.txt' });
    await vi.waitFor(() => expect(fake.posted).toHaveLength(1));
    fake.answer({ id: fake.posted[0].id, ok: false, error: "Couldn't read a.txt" });
    await expect(a).rejects.toThrow("Couldn't read a.txt");
  });

  it('gives up on a request after 180 seconds, ends the worker and cancels the rest', async () => {
    vi.useFakeTimers();
    const fakes = [fakeWorker(), fakeWorker()];
    let made = 0;
    setExtractWorkerFactory(() => fakes[made++].w);
    const slow = extractText(utf8('a'), { name: 'a.txt' });
    await vi.waitFor(() => expect(fakes[0].posted).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(60_000);
    const other = extractText(utf8('b'), { name: 'b.txt' });
    await vi.waitFor(() => expect(fakes[0].posted).toHaveLength(2));
    const settled = Promise.allSettled([slow, other]);
    await vi.advanceTimersByTimeAsync(120_000);
    const [s, o] = await settled;
    expect(s).toMatchObject({ status: 'rejected', reason: { message: tooLongText } });
    expect(o).toMatchObject({ status: 'rejected', reason: { message: cancelledText } });
    expect(fakes[0].terminated()).toBe(1);

    // The next request gets a fresh worker.
    const next = extractText(utf8('c'), { name: 'c.txt' });
    await vi.waitFor(() => expect(fakes[1].posted).toHaveLength(1));
    fakes[1].answer(ok(fakes[1].posted[0].id, 'fresh'));
    expect((await next).text).toBe('fresh');
  });

  it('stops using a worker that broke and reads in the page from then on', async () => {
    const fake = fakeWorker();
    let made = 0;
    setExtractWorkerFactory(() => (made++, fake.w));
    const held = extractText(utf8('held words'), { name: 'a.txt' });
    await vi.waitFor(() => expect(fake.posted).toHaveLength(1));
    fake.fail();
    expect((await held).text).toBe('held words');
    expect((await extractText(utf8('later'), { name: 'b.txt' })).text).toBe('later');
    expect(made).toBe(1);
  });

  it('reads in the page when no worker can be made', async () => {
    const r = await extractText(utf8('# Heading'), { name: 'n.md' });
    expect(r).toMatchObject({ kind: 'markdown', text: '# Heading' });
  });
});
