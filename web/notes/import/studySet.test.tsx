import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetStatusRequest } from '../../assistant/aiKeys';
import { anthropicRound, scriptedStream } from '../../assistant/agent/testing/scriptedRounds';
import { reloadAiPolicy, setAiForUnit, setNoAiMode } from '../../assistant/policy';
import { resetProvidersStatus, type ProvidersStatus } from '../../assistant/providers';
import { readCardStore, resetCardStoreForTests } from '../../revision/cardStore';
import { installFakeBridge } from '../../testing/fakeBridge';
import { openTestVault, type TestVault } from '../testing/testVault';
import { fileImportedStudySet, ImportStudySet, type ImportedText } from './studySet';

const withKey: ProvidersStatus = {
  active: 'anthropic',
  selected: 'anthropic',
  providers: [{ id: 'anthropic', hasKey: true, model: null }],
};
const noKey: ProvidersStatus = { active: null, selected: 'anthropic', providers: [] };
const reply = '## Summary\n\nStacks.\n\n## Cards\n### What is a stack?\nLast in, first out.';
const comp: ImportedText[] = [
  { name: 'week 3.txt', text: 'Stacks and queues', unit: 'COMP1000' },
  { name: 'plan.md', text: '# Plan\n\nArgue.', unit: 'COMP1000' },
];

let t: TestVault;
beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  resetCardStoreForTests();
  resetProvidersStatus();
  resetStatusRequest();
  t = openTestVault();
});
afterEach(() => {
  cleanup();
  t.cleanup();
});

describe('filing a set from imported texts', () => {
  it('files the cards under the one unit, waiting for approval, with the texts sent as material', async () => {
    const s = scriptedStream([{ events: anthropicRound([{ text: reply }], 'end_turn') }]);
    s.bridge.handle('ai_providers_status', () => withKey);
    const made = await fileImportedStudySet(comp);
    expect(made).toEqual({ ok: { path: 'COMP1000/Revise/comp1000-imported-notes.md' } });
    const prompt = JSON.stringify(s.sent[0].body.messages);
    expect(prompt).toContain('Make a study set on COMP1000, COMP1000 imported notes');
    expect(prompt).toContain('week 3.txt');
    expect(prompt).toContain('Stacks and queues');
    const text = readFileSync(join(t.vault, 'COMP1000/Revise/comp1000-imported-notes.md'), 'utf8');
    expect(text).toContain('What is a stack?');
    expect(text).toMatch(/generated_by: lumora-ai/);
    // Nothing is scheduled: the cards wait for the student on the Revise page.
    expect(readCardStore()).toEqual({});
  });

  it('files texts of several units at the top of Revise', async () => {
    const s = scriptedStream([{ events: anthropicRound([{ text: reply }], 'end_turn') }]);
    s.bridge.handle('ai_providers_status', () => withKey);
    const made = await fileImportedStudySet([...comp, { name: 'x.md', text: 'Cells', unit: 'BIOL1010' }]);
    expect(made).toEqual({ ok: { path: 'Revise/imported-notes.md' } });
  });

  it.each([
    [{ status: 400, message: 'no key', code: 'no_key' }, 'Vessa is not set up yet'],
    [{ status: 500, message: 'Overloaded' }, 'That did not generate'],
  ] as const)('a failing stream (%o) reads %s and files nothing', async (ending, message) => {
    const s = scriptedStream([{ events: [], ending }]);
    s.bridge.handle('ai_providers_status', () => withKey);
    const made = await fileImportedStudySet(comp);
    expect('message' in made && made.message).toBe(message);
    expect(existsSync(join(t.vault, 'COMP1000/Revise/comp1000-imported-notes.md'))).toBe(false);
  });

  it('a reply with no cards did not generate', async () => {
    const s = scriptedStream([{ events: anthropicRound([{ text: 'Sorry.' }], 'end_turn') }]);
    s.bridge.handle('ai_providers_status', () => withKey);
    expect(await fileImportedStudySet(comp)).toMatchObject({ message: 'That did not generate' });
  });
});

describe('the button after an import', () => {
  const shows = async (status: ProvidersStatus, texts: ImportedText[], line: string) => {
    const bridge = installFakeBridge();
    bridge.handle('ai_providers_status', () => status);
    render(<ImportStudySet texts={texts} />);
    expect(await screen.findByText(line)).toBeTruthy();
    return screen.getByRole('button', { name: 'Make a study set from these' }) as HTMLButtonElement;
  };

  it('says what it will make, at most 12 files, and files the set', async () => {
    const s = scriptedStream([{ events: anthropicRound([{ text: reply }], 'end_turn') }]);
    s.bridge.handle('ai_providers_status', () => withKey);
    const many = Array.from({ length: 14 }, (_, i) => ({
      name: `n${i}.md`,
      text: `Text ${i}`,
      unit: 'COMP1000',
    }));
    render(<ImportStudySet texts={many} />);
    const button = screen.getByRole('button', { name: 'Make a study set from these' }) as HTMLButtonElement;
    expect(screen.getByText('12 files, cards for you to approve into COMP1000/Revise')).toBeTruthy();
    await waitFor(() => expect(button.disabled).toBe(false));
    fireEvent.click(button);
    expect(await screen.findByText('Filed at COMP1000/Revise/comp1000-imported-notes.md')).toBeTruthy();
    const prompt = JSON.stringify(s.sent[0].body.messages);
    expect(prompt).toContain('Text 11');
    expect(prompt).not.toContain('Text 12');
  });

  it('without a key, or with AI off for the unit, says why and stays off', async () => {
    expect((await shows(noKey, comp, 'Add your Claude API key in Settings to use this.')).disabled).toBe(
      true,
    );
    cleanup();
    setAiForUnit('COMP1000', false);
    expect((await shows(withKey, comp, 'AI is turned off for this unit.')).disabled).toBe(true);
  });

  it('names Revise alone for files of several units or none', async () => {
    await shows(
      withKey,
      [{ name: 'a.md', text: 'A', unit: null }],
      '1 file, cards for you to approve into Revise',
    );
  });

  it('is not there in No-AI mode or without texts', () => {
    setNoAiMode(true);
    render(<ImportStudySet texts={comp} />);
    expect(screen.queryByRole('button', { name: 'Make a study set from these' })).toBeNull();
    cleanup();
    setNoAiMode(false);
    render(<ImportStudySet texts={[]} />);
    expect(screen.queryByRole('button', { name: 'Make a study set from these' })).toBeNull();
  });
});
