import { describe, expect, it } from 'vitest';
import { autoStampEnter, insertStamp, isStampedLine, stampBlocks } from './stamps';
import { askContext, itemFileId, moduleItemRole, readSplit, splitAt } from './workspaceRules';

describe('stamps', () => {
  it.each([
    ['[Slide 3] the mean', true],
    ['  \t[Page 12][Page 13] both', true],
    ['[Slide 12345] too long', false],
    ['see [Slide 3]', false],
    ['[slide 3] lower case', false],
  ])('%j is stamped: %s', (line, stamped) => expect(isStampedLine(line)).toBe(stamped));

  it('reads the text back as plain and stamped blocks', () => {
    const text = [
      'Before the slides',
      '',
      '[Slide 2] the mean',
      'carries on',
      '',
      'a loose line',
      '[Slide 3][Slide 4] ',
      '[Page 7] page text',
    ].join('\n');
    expect(stampBlocks(text)).toEqual([
      { kind: 'plain', text: 'Before the slides\n' },
      { kind: 'stamped', label: 'Slide 2', unit: 'slide', page: 2, text: 'the mean\ncarries on' },
      { kind: 'plain', text: 'a loose line' },
      { kind: 'stamped', label: 'Slide 3', unit: 'slide', page: 3, text: '' },
      { kind: 'stamped', label: 'Page 7', unit: 'page', page: 7, text: 'page text' },
    ]);
    expect(stampBlocks('  \n\n')).toEqual([]);
  });

  it('puts the tag in place of the selection', () => {
    expect(insertStamp('abc XYZ def', 4, 7, 'slide', 5)).toEqual({ value: 'abc [Slide 5]  def', caret: 14 });
    expect(insertStamp('', 0, 0, 'page', 1)).toEqual({ value: '[Page 1] ', caret: 9 });
  });

  it.each([
    [
      'stamps a new paragraph when the slide moved',
      '[Slide 3] the mean',
      18,
      4,
      '[Slide 3] the mean\n[Slide 4] ',
    ],
    ['stamps the first paragraph', 'intro words', 11, 2, 'intro words\n[Slide 2] '],
    ['stamps before a line break', 'one\ntwo', 3, 2, 'one\n[Slide 2] \ntwo'],
    ['leaves a line of only a tag', '[Slide 3] ', 10, 4, null],
    ['leaves the slide it already names', '[Slide 4] point', 15, 4, null],
    ['leaves the middle of a line', 'half way', 4, 2, null],
    ['leaves a blank line', 'text\n', 5, 2, null],
  ])('%s', (_, value, caret, page, after) => {
    expect(autoStampEnter(value, caret, 'slide', page)?.value ?? null).toBe(after);
  });

  it('gives one stamp for two Enters on slide 4 after a slide 3 paragraph', () => {
    let text = '[Slide 3] mean';
    const first = autoStampEnter(text, text.length, 'slide', 4)!;
    text = first.value;
    expect(autoStampEnter(text, first.caret, 'slide', 4)).toBeNull();
    expect(text.match(/\[Slide 4\]/g)).toHaveLength(1);
  });
});

describe('the workspace rules', () => {
  it.each([
    [null, 0.4],
    ['0.9', 0.62],
    ['0.1', 0.24],
    ['0.5004', 0.5],
    ['wide', 0.4],
    ['', 0.4],
  ])('a stored split of %j reads as %s', (raw, share) => expect(readSplit(raw)).toBe(share));

  it('takes the share from the pointer', () => {
    expect(splitAt(1000, 1000, 600)).toBe(0.4);
    expect(splitAt(1000, 1000, 100)).toBe(0.62);
  });

  it.each([
    ['Week 3 Echo360 recording', 'recording'],
    ['Tutorial 3 worked solutions', 'solution'],
    ['Workshop problem set', 'questions'],
    ['Lecture 3 slides', 'slides'],
    ['Reading list', 'other'],
  ])('%s is %s', (title, role) => expect(moduleItemRole({ title })).toBe(role));

  it('finds the file an item brings', () => {
    expect(itemFileId({ type: 'File', contentId: '77', fileIds: ['77'] })).toBe('77');
    expect(itemFileId({ type: 'Page', contentId: null, fileIds: ['5', '6'] })).toBe('5');
    expect(itemFileId({ type: 'Page', contentId: null, fileIds: [] })).toBeNull();
  });

  it('tells the assistant the slide on screen and the end of the notes', () => {
    const base = {
      unit: 'ABCD1234',
      week: 3,
      stream: 'lecture' as const,
      stampUnit: 'slide' as const,
      page: 4,
      pageText: 'Sampling',
      field: `${'x'.repeat(2500)}END`,
    };
    const deck = { name: 'Week 3.pdf', path: 'ABCD1234/Lectures/Week 03/Week 3.pdf' };
    expect(askContext({ ...base, document: deck, pages: 20 })).toEqual({
      where: 'panel',
      contextLabel: 'ABCD1234 Week 3, slide 4',
      unit: 'ABCD1234',
      week: 3,
      documentName: 'Week 3.pdf',
      documentPath: deck.path,
      attachments: [{ name: 'Week 3.pdf', kind: 'pdf', vaultPath: deck.path }],
      page: 4,
      pageText: 'Sampling',
      notesExcerpt: `${'x'.repeat(1997)}END`,
    });
    expect(askContext({ ...base, document: null, pages: null, field: ' ' })).toEqual({
      where: 'panel',
      contextLabel: 'ABCD1234 Week 3 lecture',
      unit: 'ABCD1234',
      week: 3,
    });
    const notes = { name: 'notes.key', path: 'a/notes.key' };
    expect(askContext({ ...base, document: notes, pages: null })).not.toHaveProperty('attachments');
  });
});
