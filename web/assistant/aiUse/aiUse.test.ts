/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { setIncognito } from '../chats/incognito';
import {
  aiUseLine,
  appDataLogFile,
  cleanEntry,
  entriesOfNote,
  logAiUseEntry,
  offRecordUses,
  readAiUseLog,
  resetOffRecordUses,
  setAppDataFiles,
  type AiUseEntry,
} from './log';
import { findWorkspace } from './workspaces';
import { aiStatementText, datesText, statementEnd, statementStart, writeAiStatement } from './statement';

let vault: TestVault;
let app: Map<string, string>;
const dir = 'MERQ3243/Assignments/Essay';

beforeEach(() => {
  vault = openTestVault();
  vault.put(`${dir}/draft.md`, '# Draft\n');
  app = new Map();
  setAppDataFiles({
    read: async (f) => app.get(f) ?? null,
    write: async (f, t) => void app.set(f, t),
  });
});
afterEach(() => {
  vault.cleanup();
  setAppDataFiles(null);
  setIncognito(false);
  resetOffRecordUses();
});

const essay = { id: '11:22', name: 'Essay', workspaceDir: dir };
const note = () => readFileSync(join(vault.vault, dir, 'ai-use.md'), 'utf8');
// 10:30 in Sydney on the day given (AEDT, UTC+11, in March).
const at = (day: number, month = 3, year = 2025) =>
  new Date(Date.UTC(year, month - 1, day, 10, 30) - 11 * 3600e3).toISOString();

describe('an entry', () => {
  it('is cleaned, its provider found from the model, and refused without purpose or model', () => {
    const e = cleanEntry({
      model: 'gpt-5.1',
      purpose: ` to  outline\u0007 the essay ${'x'.repeat(400)}`,
      when: 'soon',
    });
    expect(e.tool).toBe('GPT');
    expect(e.publisher).toBe('OpenAI');
    expect(e.provider).toBe('openai');
    expect(e.purpose).toHaveLength(300);
    expect(e.purpose.endsWith('…')).toBe(true);
    expect(e.purpose.startsWith('to outline the essay')).toBe(true);
    expect(Date.parse(e.when)).toBeGreaterThan(Date.now() - 5000);
    expect(cleanEntry({ model: 'claude-sonnet-5', purpose: 'x' })).not.toHaveProperty('provider');
    expect(() => cleanEntry({ model: 'm', purpose: '  ' })).toThrow('Say what the AI was used for');
    expect(() => cleanEntry({ model: '', purpose: 'p' })).toThrow('Say which model was used');
  });

  it('survives comment markers in its texts and reads back unchanged', () => {
    const e = cleanEntry({
      model: 'claude-opus-4-1-20250805',
      purpose: 'check <!-- this --> part',
      excerpt: 'a --> b <!-- c',
      when: at(7),
    });
    const line = aiUseLine(e);
    expect(line.split('\n')[0]).toMatch(
      /^- 7 Mar 2025, 10:30\. Claude Opus 4\.1\. check &lt;!-- this --> part\. <!-- lumora-ai-use \{.*\} -->$/,
    );
    expect(line).toContain('--\\u003e');
    expect(line.split('\n')[1]).toBe('  > a --> b &lt;!-- c');
    expect(entriesOfNote(line)).toEqual([e]);
  });
});

describe('the log', () => {
  it('starts the note with its heading and adds a line per use, even two at the same moment', async () => {
    const a = logAiUseEntry(essay, {
      model: 'claude-sonnet-5',
      purpose: 'summarise the reading',
      when: at(3),
    });
    const b = logAiUseEntry(essay, {
      model: 'claude-sonnet-5',
      purpose: 'find counterarguments',
      when: at(3),
    });
    const [ra, rb] = await Promise.all([a, b]);
    expect(ra).toMatchObject({ where: 'vault', path: `${dir}/ai-use.md` });
    expect(rb.where).toBe('vault');
    const text = note();
    expect(
      text.startsWith('---\ntags: [lumora, ai-use]\n---\n# AI use: Essay\n\nLumora adds a line here'),
    ).toBe(true);
    expect(text.match(/^- 3 Mar 2025/gm)).toHaveLength(2);
    expect((await readAiUseLog(essay)).map((e) => e.purpose)).toEqual([
      'summarise the reading',
      'find counterarguments',
    ]);
  });

  it('goes to the app folder without a workspace, or when the notes folder cannot be written', async () => {
    const r = await logAiUseEntry({ id: 'quiz/1 x', name: 'Quiz' }, { model: 'gemini-3-pro', purpose: 'p' });
    expect(r).toMatchObject({ where: 'app-data', path: 'ai-use/quiz_1_x.json' });
    expect(JSON.parse(app.get(appDataLogFile('quiz/1 x'))!)).toMatchObject({
      v: 1,
      assessment: 'quiz/1 x',
      entries: [{ model: 'gemini-3-pro', provider: 'gemini', tool: 'Gemini' }],
    });
    expect(app.get('ai-use/quiz_1_x.json')!.endsWith('}\n')).toBe(true);

    const gone = { ...essay, workspaceDir: '../outside' };
    expect((await logAiUseEntry(gone, { model: 'm', purpose: 'p' })).where).toBe('app-data');
  });

  it('reads both places without repeats, oldest first', async () => {
    await logAiUseEntry(essay, { model: 'claude-sonnet-5', purpose: 'Second', when: at(5) });
    const first = cleanEntry({ model: 'claude-sonnet-5', purpose: 'first', when: at(3) });
    const again = cleanEntry({ model: 'CLAUDE-sonnet-5', purpose: 'SECOND', when: at(5) });
    app.set(appDataLogFile(essay.id), JSON.stringify({ v: 1, entries: [again, first, { when: 1 }] }));
    const read = await readAiUseLog(essay);
    expect(read.map((e) => e.purpose)).toEqual(['first', 'SECOND']);
  });

  it('writes nothing while incognito is on, and the statement says uses are missing', async () => {
    setIncognito(true);
    const r = await logAiUseEntry(essay, { model: 'claude-sonnet-5', purpose: 'p' });
    expect(r).toMatchObject({ where: 'off-record', path: null });
    expect(app.size).toBe(0);
    expect(await readAiUseLog(essay)).toEqual([]);
    expect(offRecordUses(essay.id)).toBe(1);
    expect(aiStatementText({ name: 'Essay' }, [], { offRecord: 1 })).toBe(
      'Lumora did not log one use made while incognito was on, so it is not listed here. Add it yourself.',
    );
  });
});

const entry = (purpose: string, when: string, model = 'claude-sonnet-5', excerpt?: string): AiUseEntry =>
  cleanEntry({ purpose, when, model, excerpt });

describe('the statement', () => {
  it.each([
    [[at(3), at(5)], '3 and 5 March 2025'],
    [[at(9), at(3), at(5), at(3)], '3, 5 and 9 March 2025'],
    [[at(3), at(5, 4)], '3 March and 5 April 2025'],
    [[at(30, 12, 2024), at(2, 1)], '30 December 2024 and 2 January 2025'],
  ])('dates %j read %s', (whens, text) => {
    expect(datesText(whens)).toBe(text);
  });

  it('names each tool with its versions and each purpose with its days', () => {
    const entries = [
      entry('To summarise the reading.', at(3)),
      entry('to summarise the reading', at(5)),
      entry('A first outline', at(6), 'gpt-5.1', 'Intro, body'),
      entry('Check references', at(7), 'claude-opus-4-1-20250805'),
    ];
    expect(aiStatementText({ name: 'Essay', unit: 'MERQ3243' }, entries, { appendix: true })).toBe(
      'I acknowledge the use of Claude, versions Claude Sonnet 5 (claude-sonnet-5) and Claude Opus 4.1 (claude-opus-4-1-20250805), published by Anthropic (https://claude.ai) and GPT, version gpt-5.1, published by OpenAI (https://chatgpt.com), in preparing Essay (MERQ3243). ' +
        'I used them to summarise the reading (3 and 5 March 2025), to a first outline (6 March 2025) and to check references (7 March 2025).\n' +
        '\nAppendix: record of AI use\n\n' +
        '1. 3 Mar 2025, 10:30. Claude Sonnet 5: summarise the reading.\n' +
        '2. 5 Mar 2025, 10:30. Claude Sonnet 5: summarise the reading.\n' +
        '3. 6 Mar 2025, 10:30. gpt-5.1: a first outline.\n' +
        '   Excerpt: "Intro, body"\n' +
        '4. 7 Mar 2025, 10:30. Claude Opus 4.1: check references.',
    );
    expect(aiStatementText({}, [entry('p', at(3))])).toBe(
      'I acknowledge the use of Claude, version Claude Sonnet 5 (claude-sonnet-5), published by Anthropic (https://claude.ai). I used it to p (3 March 2025).',
    );
    expect(aiStatementText({ name: 'Essay' }, [])).toBe('');
  });

  it('is written between markers, updated as the log grows, and moved aside from a student edit', async () => {
    const one = [entry('summarise', at(3))];
    const two = [...one, entry('outline', at(4))];
    expect(await writeAiStatement(dir, { name: 'Essay' }, [])).toBeNull();
    expect(await writeAiStatement(dir, { name: 'Essay' }, one)).toEqual({
      path: `${dir}/ai-statement.md`,
      how: 'written',
    });
    const file = () => readFileSync(join(vault.vault, dir, 'ai-statement.md'), 'utf8');
    expect(file()).toBe(
      `# AI acknowledgement\n\n${statementStart}\n${aiStatementText({ name: 'Essay' }, one, { appendix: true })}\n${statementEnd}\n`,
    );
    vault.put(`${dir}/ai-statement.md`, `${file()}\nI checked every quote myself.\n`);
    expect((await writeAiStatement(dir, { name: 'Essay' }, two))?.how).toBe('updated');
    expect(file()).toContain('to outline (4 March 2025)');
    expect(file().endsWith('I checked every quote myself.\n')).toBe(true);

    vault.put(
      `${dir}/ai-statement.md`,
      file().replace('I acknowledge the', 'I, the student, acknowledge the'),
    );
    const moved = await writeAiStatement(dir, { name: 'Essay' }, two);
    expect(moved).toEqual({ path: `${dir}/ai-statement 2.md`, how: 'beside' });
    expect(file()).toContain('I, the student, acknowledge');
  });
});

describe('finding the workspace of an assessment', () => {
  const ws = (name: string, assignmentId: string | null = null) => ({
    path: `U/Assignments/${name}`,
    name,
    folder: name,
    assignmentId,
  });
  it.each([
    ['11:22', 'Essay', [ws('Other', '22'), ws('Essay')], 'Other'],
    ['11:22', 'Essay', [ws('Other', '11:22')], 'Other'],
    ['11:22', ' essay ', [ws('Other', '23'), ws('Essay')], 'Essay'],
    ['11:22', 'Report', [ws('Essay')], null],
  ])('%s named %j is found in %j', (id, name, list, found) => {
    expect(findWorkspace({ id, name }, list)?.name ?? null).toBe(found);
  });
});
