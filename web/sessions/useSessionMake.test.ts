import { act, renderHook } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import type { VaultIo } from './generatedFiles';
import { emptySession, type GeneratedKind, type GeneratedText } from './sessionRecord';
import { useSessionMake, type MakeInput, type MakeServices } from './useSessionMake';

function services(replies: string[], over: Partial<MakeServices> = {}) {
  const files: Record<string, string> = {};
  const prompts: string[] = [];
  const io: VaultIo = {
    read: async (p) => files[p] ?? null,
    exists: async (p) => p in files,
    write: async (p, t) => void (files[p] = t),
  };
  const s: MakeServices = {
    ask: async (prompt) => {
      prompts.push(prompt);
      return replies.shift() ?? '';
    },
    io,
    fileCards: async () => ({ path: 'COMP1000/Revise/week-3-cards.md' }),
    blockReason: () => null,
    readDocument: async () => ({ body: '' }),
    budget: 504_000,
    now: () => Date.UTC(2025, 2, 4),
    ...over,
  };
  return { s, files, prompts };
}

function make(s: MakeServices, over: Partial<MakeInput> = {}) {
  const made: [GeneratedKind, GeneratedText][] = [];
  const input: MakeInput = {
    unit: 'COMP1000',
    week: 3,
    record: { ...emptySession('COMP1000', 'lecture', 3), sessionPath: 'COMP1000/Lectures/Week 03' },
    notes: 'entropy is disorder',
    transcript: '',
    canGenerate: true,
    claudeReady: true,
    onGenerated: (k, g) => void made.push([k, g]),
    ensureFolder: async () => 'COMP1000/Lectures/Week 03',
    ...over,
  };
  const { result } = renderHook(() => useSessionMake(input, s));
  return { result, made };
}

describe('making study texts over scripted replies', () => {
  test('clean notes are filed beside notes.md, and making them again keeps the first in versions', async () => {
    const { s, files, prompts } = services(['## First\n\n- one', '## Second\n\n- two']);
    const { result, made } = make(s);
    await act(() => result.current.run('clean'));
    await act(() => result.current.run('clean'));
    expect(prompts[0]).toContain(
      'Write my clean notes for this class from MY NOTES (what I typed in class).',
    );
    expect(files['COMP1000/Lectures/Week 03/clean.md']).toMatch(
      /^---\ngenerated_by: lumora-ai\nkind: clean\n[\s\S]*sources: notes\n---\n\n## Second\n\n- two\n$/,
    );
    expect(made[1][1].previous).toMatch(
      /^COMP1000\/Lectures\/Week 03\/versions\/clean-\d{4}-\d{2}-\d{2}\.md$/,
    );
    expect(result.current.error).toBeNull();
  });

  test('a reply with no cards is an error; cards that cannot be filed are kept with the reason', async () => {
    const { s } = services(['## Only a heading', 'Q: What is entropy?\nA: Disorder.'], {
      fileCards: async () => {
        throw new Error('No notes folder yet. Choose one in Settings');
      },
    });
    const { result, made } = make(s);
    await act(() => result.current.run('flashcards'));
    expect(result.current.error).toBe(
      'That reply had no cards in it. Try again once your notes have a little more in them.',
    );
    await act(() => result.current.run('flashcards'));
    expect(made[0][1]).toMatchObject({
      file: 'Revise set',
      path: null,
      unfiled: 'The cards could not be filed in Revise: No notes folder yet. Choose one in Settings',
    });
    expect(made[0][1].text).toContain('**What is entropy?**\n\nDisorder.');
  });

  test('a write that fails keeps the text in the app and says why', async () => {
    const { s } = services(['Practice'], {
      io: {
        read: async () => null,
        exists: async () => false,
        write: async () => {
          throw new Error('Permission denied');
        },
      },
    });
    const { result, made } = make(s);
    await act(() => result.current.run('practice'));
    expect(made[0][1]).toMatchObject({
      path: null,
      unfiled: 'It could not be written to your notes folder: Permission denied',
    });
  });

  test('a policy that refuses at the last check sends nothing and says nothing', async () => {
    let checks = 0;
    const { s, prompts } = services(['x'], {
      blockReason: () => (checks++ > 0 ? 'AI is turned off for this unit.' : null),
    });
    const { result, made } = make(s);
    await act(() => result.current.run('summary'));
    expect(prompts).toEqual([]);
    expect(made).toEqual([]);
    expect(result.current.error).toBeNull();
  });

  test("the week's recordings join the typed transcript, read afresh before sending", async () => {
    const { s, prompts } = services(['## Summary']);
    let recorded = 'said in the lecture';
    const { result } = make(s, {
      notes: '',
      transcript: 'typed by hand',
      recorded: '',
      readRecorded: async () => recorded,
    });
    await act(() => result.current.run('summary'));
    expect(prompts[0]).toMatch(/<<<TRANSCRIPT \S+\ntyped by hand\nsaid in the lecture\nTRANSCRIPT \S+>>>/);

    // With nothing typed, a recording alone is enough to work from.
    recorded = 'only the recording';
    const alone = make(services(['- x']).s, {
      notes: '',
      transcript: '',
      readRecorded: async () => recorded,
    });
    expect(alone.result.current.why('practice')).toBe('Write some notes, or capture a transcript, first.');
    await act(() => alone.result.current.run('practice'));
    expect(alone.result.current.error).toBeNull();
    expect(alone.made).toHaveLength(1);
  });

  test('"What did I miss?" needs the slide on screen and reads its text', async () => {
    const { s, prompts } = services(['- the variance']);
    const off = make(s);
    expect(off.result.current.why('missed')).toBe('Open a document on the left first.');

    const blank = make(s, { slide: { page: 4, unit: 'slide', read: async () => '  ' } });
    await act(() => blank.result.current.run('missed'));
    expect(blank.result.current.error).toBe(
      'There is no text Lumora can read on that slide, so there is nothing to work from.',
    );
    expect(prompts).toEqual([]);

    const shown = make(s, { slide: { page: 4, unit: 'slide', read: async () => 'Mean and variance' } });
    await act(() => shown.result.current.run('missed'));
    expect(prompts[0]).toContain('The SLIDE block is slide 4 of the document on screen.');
    expect(prompts[0]).toMatch(/<<<SLIDE \S+\nMean and variance\nSLIDE \S+>>>/);
    expect(shown.made[0]![0]).toBe('missed');
  });
});
