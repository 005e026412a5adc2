import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { recordingNoteText } from './recordingNote';
import { recordedTranscript } from './workspaceHooks';

const folder = 'COMP1000/Lectures/Week 03';
const recording = (started: string, lines: string[]) =>
  recordingNoteText({
    kind: 'lecture',
    unit: 'COMP1000',
    week: 3,
    title: 'COMP1000 Lecture',
    date: started.slice(0, 10),
    started,
    durationS: 60,
    recording: null,
    summary: null,
    lines: lines.map((text, i) => ({ at: i * 5, text })),
  });

let t: TestVault;
beforeEach(() => {
  t = openTestVault();
});
afterEach(() => t.cleanup());

describe("the week's recorded transcript", () => {
  it('joins the recordings filed in the session folder by their start, lines without their times', async () => {
    t.put(`${folder}/recording-2026-03-16-1100.md`, recording('2026-03-16T11:00:00+11:00', ['second part']));
    t.put(
      `${folder}/recording-2026-03-16-0900.md`,
      recording('2026-03-16T09:00:00+11:00', ['first', 'then this']),
    );
    t.put(`${folder}/recording-2026-03-16-1300.md`, recording('2026-03-16T13:00:00+11:00', []));
    t.put(`${folder}/notes.md`, '# Notes\n\n[00:00:01] not a recording');
    t.put(`${folder}/versions/recording-old.md`, recording('2026-03-01T09:00:00+11:00', ['kept elsewhere']));
    t.put(
      'COMP1000/Lectures/Week 04/recording-2026-03-23-0900.md',
      recording('2026-03-23T09:00:00+11:00', ['next week']),
    );
    expect(await recordedTranscript(folder)).toBe('first\nthen this\nsecond part');
  });
});
