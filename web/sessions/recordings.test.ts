import { afterEach, describe, expect, it } from 'vitest';

import {
  chunkAt,
  chunkTime,
  durationText,
  normaliseRetention,
  recordingChunks,
  recordingLengthSeconds,
  recordingSummary,
  recordingSweep,
  retentionKeepDays,
  timestampMark,
} from './recordings';
import { installFakeIpc, removeFakeIpc } from './testing/fakeIpc';

const chunks = [0, 1, 2].map((i) => ({ file: `${i}.m4a`, startMs: i * 300_000, durationMs: 300_000 }));
const gap = [
  { file: 'a', startMs: 0, durationMs: 1000 },
  { file: 'b', startMs: 5000, durationMs: 1000 },
];

afterEach(removeFakeIpc);

describe('time over chunks', () => {
  it.each([
    [chunks, 301, { index: 1, offset: 1 }],
    [chunks, 0, { index: 0, offset: 0 }],
    [chunks, -4, { index: 0, offset: 0 }],
    [chunks, Number.NaN, { index: 0, offset: 0 }],
    [chunks, 5000, { index: 2, offset: 300 }],
    [gap, 3, { index: 1, offset: 0 }],
    [[], 3, null],
  ])('chunkAt(%#, %s)', (list, seconds, expected) => {
    expect(chunkAt(list, seconds)).toEqual(expected);
  });

  it('gives the length and a chunk time', () => {
    expect(recordingLengthSeconds(chunks)).toBe(900);
    expect(recordingLengthSeconds([])).toBe(0);
    expect(chunkTime(chunks, 1, 2.5)).toBe(302.5);
    expect(chunkTime(chunks, 1, -1)).toBe(300);
    expect(chunkTime(chunks, 9, 1)).toBe(0);
  });

  it.each([
    [0, '0:00', '[00:00:00]'],
    [59.9, '0:59', '[00:00:59]'],
    [61, '1:01', '[00:01:01]'],
    [3600, '1:00:00', '[01:00:00]'],
    [-5, '0:00', '[00:00:00]'],
    [Number.NaN, '0:00', '[00:00:00]'],
  ])('%s seconds read %s and %s', (s, text, mark) => {
    expect(durationText(s)).toBe(text);
    expect(timestampMark(s)).toBe(mark);
  });
});

describe('retention', () => {
  it.each([
    ['14', '14', 14],
    ['30', '30', 30],
    ['always', 'always', null],
    ['0', '0', 0],
    ['7', '14', 14],
    [undefined, '14', 14],
  ])('%s', (value, normal, days) => {
    expect(normaliseRetention(value)).toBe(normal);
    expect(retentionKeepDays(value)).toBe(days);
  });
});

describe('the command wrappers', () => {
  it('answer quietly outside the desktop app', async () => {
    expect(await recordingChunks('rec-1')).toEqual({ id: 'rec-1', startedAt: 0, chunks: [], live: false });
    expect(await recordingSummary('rec-1')).toBeNull();
    expect(await recordingSweep('30')).toBe(0);
  });

  it('read the chunk list with its defaults and send the retention as days', async () => {
    const fake = installFakeIpc({
      recording_chunks: () => ({ id: 'rec-1', chunks: [chunks[0], { file: 1 }], live: 'yes' }),
      recording_sweep: () => 2,
    });
    expect(await recordingChunks('rec-1')).toEqual({
      id: 'rec-1',
      startedAt: 0,
      chunks: [chunks[0]],
      live: false,
    });
    expect(await recordingSummary('rec-1')).toEqual({ chunks: 1, seconds: 300 });
    expect(await recordingSweep('always')).toBe(2);
    expect(fake.calls.at(-1)).toEqual({ cmd: 'recording_sweep', args: { keepDays: null } });
  });
});
