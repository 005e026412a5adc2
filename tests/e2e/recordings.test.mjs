import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { Session, appDataDir, freshHome } from './webdriver.mjs';

const id = 'rec-20260301-091500';
const periodMs = 1500;

function folderOf(home) {
  return join(appDataDir(home), 'recordings', id);
}

function metaOf(home) {
  return JSON.parse(readFileSync(join(folderOf(home), 'meta.json'), 'utf8'));
}

// A process that has ended but not yet been reaped by the driver counts as gone.
function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

async function gone(pid, limitMs) {
  const end = Date.now() + limitMs;
  while (alive(pid) && Date.now() < end) await new Promise((r) => setTimeout(r, 10));
  return !alive(pid);
}

/** Starts a recording dictation on a generated stereo sine and answers the app's pid. */
async function record(s, { answerQuitAfter } = {}) {
  assert.deepEqual(await s.invoke('test_speech_source', { source: 'test:sine@44100/2' }), {
    ok: null,
  });
  assert.deepEqual(await s.invoke('test_recording_period', { ms: periodMs }), { ok: null });
  const started = await s.run(
    `
    const ipc = window.__LUMORA_IPC__;
    // The app's recorder host answers a quit at once when it records nothing itself: its answer
    // is held back, so this page's answer (or none) is the only one the back end gets.
    const handler = window.webkit.messageHandlers.lumora;
    const send = handler.postMessage.bind(handler);
    let ours = false;
    handler.postMessage = (message) =>
      message[1] === 'recording_quit_done' && !ours ? new Promise(() => {}) : send(message);
    window.__seen = [];
    const answerAfter = arguments[0];
    if (answerAfter !== null) {
      ipc.listen('recording://quit', () => {
        window.__seen.push({ kind: 'quit' });
        setTimeout(() => {
          ours = true;
          ipc.invoke('recording_quit_done', {});
          ours = false;
        }, answerAfter);
      });
    }
    const channel = ipc.registerChannel((m) => window.__seen.push(m));
    return ipc.invoke('speech_start', { record: '${id}', onEvent: { __channel__: channel } });
    `,
    answerQuitAfter ?? null,
  );
  assert.equal(typeof started.audioStartedAt, 'number', JSON.stringify(started));
  return (await s.invoke('test_pid')).ok;
}

/** Each chunk is AAC in MPEG-4 that decodes whole, and the chunks follow each other. */
function assertPlaysInOrder(folder, chunks) {
  let at = 0;
  for (const c of chunks) {
    assert.equal(c.startMs, at, JSON.stringify(chunks));
    at += c.durationMs;
    const file = join(folder, c.file);
    const probe = JSON.parse(
      execFileSync('ffprobe', [
        '-v',
        'error',
        '-show_entries',
        'stream=codec_name,channels,sample_rate:format=duration',
        '-of',
        'json',
        file,
      ]).toString(),
    );
    assert.equal(probe.streams[0].codec_name, 'aac');
    assert.equal(probe.streams[0].channels, 1);
    assert.equal(probe.streams[0].sample_rate, '44100');
    assert.ok(Math.abs(Number(probe.format.duration) * 1000 - c.durationMs) < 60, c.file);
    execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'null', '-']);
  }
}

async function quitTimed(s, pid) {
  const asked = Date.now();
  await s.invoke('test_exit', {});
  assert.ok(await gone(pid, 8000), 'the app did not quit');
  return Date.now() - asked;
}

describe('recordings in the real app', () => {
  test('a quit answered after a second waits for it; the audio is finished and plays in order', async () => {
    const s = await Session.start();
    try {
      const pid = await record(s, { answerQuitAfter: 1000 });
      await new Promise((r) => setTimeout(r, 2 * periodMs + 800));
      const took = await quitTimed(s, pid);
      assert.ok(took >= 1000 && took < 3000, `quit took ${took} ms`);
      const meta = metaOf(s.home);
      assert.equal(meta.id, id);
      assert.ok(meta.chunks.length >= 3, JSON.stringify(meta));
      assertPlaysInOrder(folderOf(s.home), meta.chunks);
      // Every file in the folder is listed: the last chunk was closed at the exit.
      const files = readdirSync(folderOf(s.home)).filter((f) => f.endsWith('.m4a'));
      assert.deepEqual(files.sort(), meta.chunks.map((c) => c.file).sort());
    } finally {
      await s.stop();
    }
  });

  test('an unanswered quit goes ahead after four seconds with the last chunk listed', async () => {
    const s = await Session.start();
    try {
      const pid = await record(s);
      await new Promise((r) => setTimeout(r, periodMs + 600));
      const took = await quitTimed(s, pid);
      assert.ok(took >= 4000 && took < 6000, `quit took ${took} ms`);
      const meta = metaOf(s.home);
      assert.ok(meta.chunks.length >= 2, JSON.stringify(meta));
      assertPlaysInOrder(folderOf(s.home), meta.chunks);
    } finally {
      await s.stop();
    }
  });

  test('after a kill the finished chunks still play and the list says what was kept', async () => {
    const home = freshHome();
    const first = await Session.start({ home });
    let kept;
    try {
      const pid = await record(first);
      await new Promise((r) => setTimeout(r, 2 * periodMs + 700));
      process.kill(pid, 'SIGKILL');
      assert.ok(await gone(pid, 3000));
      kept = metaOf(home).chunks;
    } finally {
      await first.stop();
    }
    assert.ok(kept.length >= 2, JSON.stringify(kept));
    // The chunk that was open at the kill is on disk but never listed.
    const open = `chunk-${String(kept.length).padStart(3, '0')}.m4a`;
    assert.ok(existsSync(join(folderOf(home), open)));

    const again = await Session.start({ home });
    try {
      const list = (await again.invoke('recording_chunks', { id })).ok;
      assert.equal(list.live, false);
      assert.deepEqual(list.chunks, kept);
      assertPlaysInOrder(folderOf(home), list.chunks);
      // The bytes the page reads are the files', chunk by chunk.
      const out = mkdtempSync(join(tmpdir(), 'lumora-chunks-'));
      for (let i = 0; i < list.chunks.length; i++) {
        const bytes = await again.run(
          `const b = await window.__LUMORA_IPC__.invoke('recording_chunk', { id: '${id}', index: ${i} });
           return Array.from(new Uint8Array(b));`,
        );
        writeFileSync(join(out, list.chunks[i].file), Buffer.from(bytes));
        assert.deepEqual(
          readFileSync(join(out, list.chunks[i].file)),
          readFileSync(join(folderOf(home), list.chunks[i].file)),
        );
      }
      assertPlaysInOrder(out, list.chunks);
      assert.deepEqual(await again.invoke('recording_chunk', { id, index: list.chunks.length }), {
        err: 'no_such_chunk',
      });
      // Not live after the restart, so "Don't keep" sweeps it with the unfinished chunk.
      assert.deepEqual(await again.invoke('recording_sweep', { keepDays: 0 }), { ok: 1 });
      assert.equal(existsSync(folderOf(home)), false);
    } finally {
      await again.stop();
    }
  });
});
