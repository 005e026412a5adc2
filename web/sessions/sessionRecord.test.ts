import { describe, expect, test } from 'vitest';
import {
  changedSessionFiles,
  emptySession,
  parseSessions,
  reviseFlagChange,
  sessionHasWork,
  sessionKey,
  weekLabel,
  wordsOf,
} from './sessionRecord';

describe('session vocabulary', () => {
  test('week labels keep two digits while keys use the bare week', () => {
    expect(weekLabel(3)).toBe('Week 03');
    expect(sessionKey('COMP1000', 'lecture', 3)).toBe('COMP1000|lecture|3');
    expect(wordsOf('  one two\nthree\t')).toBe(3);
    expect(wordsOf('')).toBe(0);
  });
});

describe('reading the store', () => {
  test.each([
    ['not an object', '[1,2]', {}],
    ['unparsable', '{', {}],
    ['a third stream', JSON.stringify({ a: { unit: 'X', kind: 'lab', week: 1 } }), {}],
    ['a week stored as text', JSON.stringify({ a: { unit: 'X', kind: 'lecture', week: '3' } }), {}],
  ])('%s is dropped', (_, raw, want) => {
    expect(parseSessions(raw)).toEqual(want);
  });

  test('a kept record gets its missing fields and loses unknown made kinds', () => {
    const raw = JSON.stringify({
      'X|lecture|2': {
        unit: 'X',
        kind: 'lecture',
        week: 2,
        notes: 'hi',
        generated: {
          clean: { file: 'clean.md', text: 't', at: 1, path: null },
          poem: { file: 'p', text: 'x' },
        },
      },
    });
    const s = parseSessions(raw)['X|lecture|2'];
    expect(s.notes).toBe('hi');
    expect(s.transcript).toBe('');
    expect(s.transcriptDraft).toBeNull();
    expect(Object.keys(s.generated)).toEqual(['clean']);
  });
});

describe('which files a flush writes', () => {
  const lecture = (fields: Partial<ReturnType<typeof emptySession>>) => ({
    ...emptySession('X', 'lecture', 1),
    ...fields,
  });

  test('text typed and deleted again before the flush writes nothing', () => {
    const before = lecture({ sessionPath: 'X/Lectures/Week 01', notes: 'a' });
    expect(changedSessionFiles(before, lecture({ sessionPath: 'X/Lectures/Week 01', notes: 'a' }))).toEqual(
      [],
    );
  });

  test('a session just filed writes its non-blank fields', () => {
    const files = changedSessionFiles(
      lecture({ notes: 'n' }),
      lecture({ notes: 'n', sessionPath: 'X/Lectures/Week 01' }),
    );
    expect(files.map((f) => f.file)).toEqual(['notes.md']);
  });

  test('a cleared field is written with its placeholder', () => {
    const [f] = changedSessionFiles(lecture({ sessionPath: 'p', notes: 'n' }), lecture({ sessionPath: 'p' }));
    expect(f).toEqual({
      file: 'notes.md',
      body: '',
      placeholder: 'Your notes. Nothing in this file is ever rewritten by the app.',
    });
  });

  test('the revise flag follows the tutorial and is set when a flagged tutorial is filed', () => {
    const t = (fields: Partial<ReturnType<typeof emptySession>>) => ({
      ...emptySession('X', 'tutorial', 1),
      ...fields,
    });
    expect(reviseFlagChange(t({ flagged: true }), t({ flagged: true, sessionPath: 'p' }))).toBe(true);
    expect(
      reviseFlagChange(t({ flagged: true, sessionPath: 'p' }), t({ flagged: false, sessionPath: 'p' })),
    ).toBe(false);
    expect(
      reviseFlagChange(t({ sessionPath: 'p', attempt: 'a' }), t({ sessionPath: 'p', attempt: 'b' })),
    ).toBeNull();
  });

  test('work means typed text, a made text or a flag', () => {
    expect(sessionHasWork(null)).toBe(false);
    expect(sessionHasWork(lecture({ notes: '  ' }))).toBe(false);
    expect(sessionHasWork(lecture({ transcript: 'x' }))).toBe(true);
    expect(sessionHasWork({ ...emptySession('X', 'tutorial', 1), flagged: true })).toBe(true);
  });
});
