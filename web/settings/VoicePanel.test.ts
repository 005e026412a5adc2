import { describe, expect, it } from 'vitest';
import { clampSpeed, voiceStatusLine } from './VoicePanel';

describe('voiceStatusLine', () => {
  it.each([
    [{ state: 'ready' }, 'On this computer and ready.'],
    [{ state: 'downloading', progress: 0.426 }, 'Downloading, 43% of 340 MB.'],
    [{ state: 'missing', reason: 'removed' }, "Removed. Vessa's replies show as text."],
    [{ state: 'missing', reason: 'browser' }, 'Vessa speaks in the desktop app.'],
    [
      { state: 'error', message: 'Disk full' },
      "Couldn't download (Disk full). It tries again next time Lumora opens.",
    ],
    [{ state: 'unknown' }, 'Checking.'],
  ] as const)('%o', (status, line) => expect(voiceStatusLine(status)).toBe(line));
});

it('holds the speed to 0.8 to 1.3', () => {
  expect([0.5, 0.8, 1.15000001, 1.3, 2, Number.NaN].map(clampSpeed)).toEqual([0.8, 0.8, 1.15, 1.3, 1.3, 1]);
});
