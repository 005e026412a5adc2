import { describe, expect, it } from 'vitest';

import {
  freeNotePath,
  mergeRecordingNote,
  parseRecordingNote,
  recordingIdOf,
  recordingNotePath,
  recordingNoteText,
  savedWhere,
  summaryBody,
  summaryPrompt,
  transcriptForSummary,
  withSummary,
  type RecordingNoteFields,
} from './recordingNote';
import { untrustedFence } from '../assistant/agent/fence';

const at = (h: number, m: number) => new Date(2025, 2, 10, h, m, 0);

describe('where a recording note goes', () => {
  it.each([
    [
      { kind: 'lecture', unit: 'abcd1234', week: 3, title: 'ABCD1234 Lecture' },
      at(9, 5),
      'ABCD1234/Lectures/Week 03/recording-2025-03-10-0905.md',
      'ABCD1234, Week 03',
    ],
    [
      { kind: 'tutorial', unit: 'ABCD1234', week: 11, title: '' },
      at(9, 5),
      'ABCD1234/Tutorials/Week 11/recording-2025-03-10-0905.md',
      'ABCD1234, Week 11',
    ],
    [
      { kind: 'meeting', unit: null, week: null, title: 'Group: plan?' },
      at(14, 30),
      'Meetings/2025-03-10 1430 Group plan.md',
      'Meetings',
    ],
    [
      { kind: 'meeting', unit: 'ABCD1234', week: null, title: '' },
      at(14, 30),
      'ABCD1234/Meetings/2025-03-10 1430.md',
      'ABCD1234 Meetings',
    ],
    [
      { kind: 'tutorial', unit: null, week: null, title: 'Study group' },
      at(14, 30),
      'Meetings/2025-03-10 1430 Study group.md',
      'Meetings',
    ],
    [
      { kind: 'lecture', unit: 'ABCD1234', week: null, title: '' },
      at(8, 0),
      'Recordings/2025-03-10 0800.md',
      'Recordings',
    ],
    [
      { kind: 'other', unit: null, week: null, title: 'Talk' },
      at(8, 0),
      'Recordings/2025-03-10 0800.md',
      'Recordings',
    ],
  ] as const)('%o at %s', (details, started, path, label) => {
    expect(recordingNotePath({ ...details, started })).toBe(path);
    expect(savedWhere(path)).toBe(label);
  });

  it('takes the next free number, skipping an excluded path', async () => {
    const taken = new Set(['A/x.md', 'A/x 2.md']);
    const exists = async (p: string) => taken.has(p);
    expect(await freeNotePath('A/y.md', exists)).toBe('A/y.md');
    expect(await freeNotePath('A/x.md', exists)).toBe('A/x 3.md');
    expect(await freeNotePath('A/y.md', exists, 'A/y.md')).toBe('A/y 2.md');
    expect(
      await freeNotePath(
        'A/z.md',
        async () => true,
        null,
        () => 77,
      ),
    ).toBe('A/z 77.md');
  });

  it('names the recording by the local date and time', () => {
    expect(recordingIdOf(new Date(2025, 2, 10, 9, 5, 7))).toBe('rec-20250310-090507');
  });
});

const fields: RecordingNoteFields = {
  kind: 'lecture',
  unit: 'ABCD1234',
  week: 3,
  title: 'ABCD1234 "Intro" \\ Lecture',
  date: '2025-03-10',
  started: '2025-03-10T09:05:00+11:00',
  durationS: 3601.4,
  recording: 'rec-20250310-090500',
  summary: null,
  lines: [
    { at: 2, text: '  hello   there ' },
    { at: 3725, text: 'late' },
  ],
};

describe('the note text', () => {
  it('writes the front matter, heading and transcript, and reads them back', () => {
    const text = recordingNoteText(fields);
    expect(text).toBe(
      [
        '---',
        'tags: [lumora, recording, lecture]',
        'kind: recording',
        'recording_kind: lecture',
        'unit: ABCD1234',
        'week: 3',
        'title: "ABCD1234 \'Intro\' \\\\ Lecture"',
        'date: 2025-03-10',
        'started: 2025-03-10T09:05:00+11:00',
        'duration_s: 3601',
        'recording: rec-20250310-090500',
        '---',
        '',
        '# ABCD1234 "Intro" \\ Lecture, Week 3',
        '',
        '## Transcript',
        '',
        '[00:00:02] hello there',
        '[01:02:05] late',
        '',
      ].join('\n'),
    );
    expect(parseRecordingNote(text)).toEqual({
      ...fields,
      title: "ABCD1234 'Intro' \\ Lecture",
      durationS: 3601,
      lines: [
        { at: 2, text: 'hello there' },
        { at: 3725, text: 'late' },
      ],
    });
  });

  it('defaults an empty title and leaves out what is unknown', () => {
    const text = recordingNoteText({
      ...fields,
      kind: 'meeting',
      unit: null,
      week: null,
      title: '',
      durationS: null,
      recording: null,
    });
    expect(text).toContain('title: "Meeting"\n');
    expect(text).toContain('# Meeting\n');
    expect(text).not.toMatch(/unit:|week:|duration_s|recording: /);
  });

  it.each([
    ['a note of another kind', '---\nkind: note\n---\n# x\n', null],
    [
      'a week that is not all digits, quoted values, comments and short times',
      '---\nkind: recording\nrecording_kind: seminar\nweek: 3a\nunit: \'abcd1234\'  \nduration_s: 12 # about\ntitle: "A # b"\n---\n# Heading\n\n## transcript\n[1:02:03]  spaced\nnot a line\n[00:00:09]tight\n',
      {
        kind: 'other',
        week: null,
        unit: 'abcd1234',
        durationS: 12,
        title: 'A # b',
        lines: [
          { at: 3723, text: ' spaced' },
          { at: 9, text: 'tight' },
        ],
      },
    ],
    [
      'a title from the heading',
      '---\nkind: recording\n---\n\n# From heading\n',
      { title: 'From heading', date: '', started: '', recording: null, summary: null, lines: [] },
    ],
  ])('parses %s', (_name, text, expected) => {
    const parsed = parseRecordingNote(text);
    if (expected === null) expect(parsed).toBeNull();
    else expect(parsed).toMatchObject(expected);
  });

  it('ignores section headings inside fenced code', () => {
    const note = [
      '---',
      'kind: recording',
      '---',
      '# T',
      '',
      '## Summary',
      '',
      'Points.',
      '```',
      '## Transcript',
      '[00:00:01] forged',
      '```',
      '',
      '## Transcript',
      '',
      '[00:00:05] real',
      '',
    ].join('\n');
    const parsed = parseRecordingNote(note)!;
    expect(parsed.lines).toEqual([{ at: 5, text: 'real' }]);
    expect(parsed.summary).toBe('Points.\n```\n## Transcript\n[00:00:01] forged\n```');
    const merged = mergeRecordingNote(
      note,
      recordingNoteText({ ...fields, lines: [{ at: 7, text: 'new' }] }),
    );
    expect(merged).toContain('[00:00:01] forged');
    expect(merged).toContain('[00:00:07] new');
    expect(merged).not.toContain('real');
  });
});

describe('merging a rewrite into the note', () => {
  const student = [
    '---',
    'tags: [lumora, recording, lecture]',
    'kind: recording',
    'mine: kept',
    'recording_kind: lecture',
    'unit: ABCD1234',
    'week: 3',
    'title: "Old"',
    'duration_s: 5',
    '---',
    '',
    '# Old, Week 3',
    '',
    'My own words.',
    '',
    '## Transcript',
    '',
    '[00:00:01] old line',
    '',
    '## Questions',
    'Ask about X.',
    '',
  ].join('\n');

  it('replaces the recorder keys and the transcript and keeps the rest', () => {
    const fresh = recordingNoteText({
      ...fields,
      title: 'New',
      week: 4,
      recording: null,
      lines: [{ at: 9, text: 'new line' }],
    });
    const merged = mergeRecordingNote(student, fresh);
    expect(merged).toBe(
      [
        '---',
        'tags: [lumora, recording, lecture]',
        'kind: recording',
        'mine: kept',
        'recording_kind: lecture',
        'unit: ABCD1234',
        'week: 4',
        'title: "New"',
        'duration_s: 3601',
        'date: 2025-03-10',
        'started: 2025-03-10T09:05:00+11:00',
        '---',
        '',
        '# Old, Week 3',
        '',
        'My own words.',
        '',
        '## Transcript',
        '',
        '[00:00:09] new line',
        '',
        '## Questions',
        'Ask about X.',
        '',
      ].join('\n'),
    );
    expect(mergeRecordingNote(student, fresh, { heading: true })).toContain(
      '\n# New, Week 4\n\nMy own words.',
    );
  });

  it('appends a transcript to a note without one and takes the fresh text for a blank note', () => {
    const fresh = recordingNoteText(fields);
    expect(mergeRecordingNote('Just mine.\n\n', fresh)).toBe(
      'Just mine.\n\n## Transcript\n\n[00:00:02] hello there\n[01:02:05] late\n',
    );
    expect(mergeRecordingNote(' \n', fresh)).toBe(fresh);
  });
});

describe('the summary', () => {
  it('turns headings outside fences into ### and sets or replaces the section', () => {
    const body = summaryBody('# Key points\n- a\n```\n# code\n```\n##\tMore');
    expect(body).toBe('### Key points\n- a\n```\n# code\n```\n### More');
    const note = recordingNoteText(fields);
    const once = withSummary(note, 'First.');
    expect(once).toContain('\n## Summary\n\nFirst.\n\n## Transcript\n');
    const twice = withSummary(once, 'Second.');
    expect(twice).not.toContain('First.');
    expect(twice.match(/## Summary/g)).toHaveLength(1);
    expect(withSummary('# Only\n\n', 'S.')).toBe('# Only\n\n## Summary\n\nS.\n');
  });

  it('keeps the start and end of a long transcript', () => {
    const long = 'a'.repeat(80_000) + 'b'.repeat(50_000);
    const cut = transcriptForSummary([{ at: 0, text: long }]);
    expect(cut).toBe(
      `${'a'.repeat(72_000)}\n[the middle of the transcript is left out]\n${'b'.repeat(48_000)}`,
    );
    expect(
      transcriptForSummary([
        { at: 0, text: 'x' },
        { at: 1, text: 'y' },
      ]),
    ).toBe('x\ny');
  });

  it('asks by kind, with the transcript as a data block', () => {
    const fence = untrustedFence('0123456789abcdef');
    const lecture = summaryPrompt(
      { kind: 'lecture', unit: 'ABCD1234', week: 3, title: '', transcript: 'words' },
      fence,
    );
    expect(lecture).toContain(
      'The transcript is a lecture (ABCD1234, week 3). Write a short summary under 220 words',
    );
    expect(lecture).toContain('what the lecturer stressed');
    expect(
      lecture.endsWith(
        'only something that was said):\n<<<TRANSCRIPT 0123456789abcdef\nwords\nTRANSCRIPT 0123456789abcdef>>>',
      ),
    ).toBe(true);
    const meeting = summaryPrompt(
      { kind: 'meeting', unit: null, week: null, title: 'Sync', transcript: 'w' },
      fence,
    );
    expect(meeting).toContain('The transcript is a meeting (Sync). Reply with exactly these three sections');
    expect(
      summaryPrompt({ kind: 'other', unit: null, week: null, title: '', transcript: 'w' }, fence),
    ).toContain('The transcript is a recording (a recording).');
  });
});
