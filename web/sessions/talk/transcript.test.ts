import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { keptInText, saveTalkTranscript, talkFileName, talkTranscriptNote, type Turn } from './transcript';

let tz: string | undefined;
beforeEach(() => {
  tz = process.env.TZ;
  process.env.TZ = 'Australia/Sydney';
});
afterEach(() => {
  if (tz === undefined) delete process.env.TZ;
  else process.env.TZ = tz;
});

// 8:30 in the morning in Sydney is still the day before in UTC.
const morning = Date.UTC(2027, 2, 9, 21, 30);

const turns: Turn[] = [
  { who: 'vessa', text: 'Explain osmosis to me.', at: 1 },
  { who: 'you', text: 'Water moves to more salt.', at: 2, verdict: 'partly' },
  { who: 'vessa', text: 'Close: towards more solute.', at: 3, card: { front: 'a', back: 'b' } },
];

describe('talk transcripts', () => {
  it("are dated with the student's own day, in the note and in the file name", () => {
    expect(talkTranscriptNote('BIOL1010', 3, "I'll explain it", turns, morning)).toBe(
      [
        '---',
        'unit: BIOL1010',
        'week: 3',
        'kind: talk',
        "mode: I'll explain it",
        'date: 2027-03-10',
        'generated_by: lumora-ai',
        '---',
        '',
        "# Talk with Vessa: I'll explain it, 2027-03-10",
        '',
        '**Vessa**: Explain osmosis to me.',
        '',
        '**You** _(partly right)_: Water moves to more salt.',
        '',
        '**Vessa**: Close: towards more solute.',
        '',
      ].join('\n'),
    );
    expect(talkFileName(morning)).toBe('talk-2027-03-10-0830.md');
  });

  it("are written in the lecture session's folder, or the week folder, keeping an earlier call of the same minute", async () => {
    const files = new Map<string, string>([['BIOL1010/Lectures/Week 03/talk-2027-03-10-0830.md', 'earlier']]);
    const deps = (folder: string | null, desktop = true) => ({
      desktop: () => desktop,
      lectureFolder: () => folder,
      exists: async (p: string) => files.has(p),
      write: async (p: string, t: string) => (files.set(p, t), { path: p }),
    });
    expect(await saveTalkTranscript('BIOL1010', 3, 'new', morning, deps(null))).toBe(
      'BIOL1010/Lectures/Week 03/talk-2027-03-10-0830 2.md',
    );
    expect(files.get('BIOL1010/Lectures/Week 03/talk-2027-03-10-0830.md')).toBe('earlier');
    expect(
      await saveTalkTranscript('BIOL1010', 3, 'x', morning, deps('BIOL1010/Lectures/Osmosis week')),
    ).toBe('BIOL1010/Lectures/Osmosis week/talk-2027-03-10-0830.md');
    expect(await saveTalkTranscript('BIOL1010', 3, 'x', morning, deps(null, false))).toBeNull();
    expect(keptInText('BIOL1010/Lectures/Week 03/talk-2027-03-10-0830.md')).toBe(
      'Kept in Lectures/Week 03/talk-2027-03-10-0830.md',
    );
  });
});
