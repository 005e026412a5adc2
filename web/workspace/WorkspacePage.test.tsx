/// <reference types="node" />
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { createAssignmentWorkspace } from '../notes/workspaces';
import { AssignmentWorkspace } from './WorkspacePage';

let t: TestVault;
const dir = 'ABCD1234/Assignments/Essay';
let toast: ReturnType<typeof vi.fn<(text: string) => void>>;

beforeEach(async () => {
  t = openTestVault();
  await createAssignmentWorkspace('ABCD1234', 'Essay');
  t.put(`${dir}/draft.md`, '# Intro\n\nFirst go.\n');
  toast = vi.fn<(text: string) => void>();
});
afterEach(() => t.cleanup());

const read = (rel: string) => readFileSync(join(t.vault, rel), 'utf8');

async function open(tab = 'files') {
  render(
    <MemoryRouter initialEntries={[`/units/ABCD1234/assessments/x?tab=${tab}`]}>
      <AssignmentWorkspace id={dir} onClose={() => {}} toast={toast} />
    </MemoryRouter>,
  );
  await screen.findByText('Essay', { selector: 'h1' });
}

const key = (over: KeyboardEventInit) =>
  act(() => {
    window.dispatchEvent(
      new KeyboardEvent('keydown', { key: 's', bubbles: true, cancelable: true, ...over }),
    );
  });

describe('saving the draft', () => {
  it('saves on Ctrl+S only while something changed, never with Alt, and keeps the old draft', async () => {
    await open();
    fireEvent.click(screen.getAllByRole('button', { name: 'Open' })[0]);
    const area = await screen.findByRole('textbox', { name: 'draft.md' });
    key({ ctrlKey: true });
    expect(toast).not.toHaveBeenCalled();

    fireEvent.change(area, { target: { value: '# Intro\n\nSecond go, longer.\n' } });
    expect(screen.getByText('Unsaved')).toBeTruthy();
    key({ ctrlKey: true, altKey: true });
    await new Promise((r) => setTimeout(r, 50));
    expect(read(`${dir}/draft.md`)).toBe('# Intro\n\nFirst go.\n');

    key({ ctrlKey: true });
    await waitFor(() => expect(toast).toHaveBeenCalledWith(`Saved to ${dir}/draft.md`));
    expect(read(`${dir}/draft.md`)).toBe('# Intro\n\nSecond go, longer.\n');
    const kept = readdirSync(join(t.vault, dir, 'versions')).filter((n) => n.startsWith('draft-'));
    expect(kept).toHaveLength(1);
    expect(read(`${dir}/versions/${kept[0]}`)).toContain('First go.');
    await waitFor(() => expect(screen.queryByText('Unsaved')).toBeNull());
    // The snapshot the save kept is listed and can be diffed against the draft.
    fireEvent.click(await screen.findByRole('button', { name: 'Diff' }));
    expect(screen.getByText('1 added · 1 removed')).toBeTruthy();
  });

  it('writes the page state beside the draft when the outline changed', async () => {
    await open('plan');
    fireEvent.change(screen.getByRole('textbox', { name: 'Section title' }), { target: { value: 'Method' } });
    fireEvent.change(screen.getByRole('spinbutton', { name: 'Words' }), { target: { value: '500' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add section' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toast).toHaveBeenCalledWith(`Saved to ${dir}/_workspace.json`));
    expect(JSON.parse(read(`${dir}/_workspace.json`)).outline[0]).toMatchObject({
      title: 'Method',
      target: 500,
    });
  });
});

describe('pasting on the Files tab', () => {
  const paste = (target: EventTarget, data: { files?: File[]; text?: string }) =>
    act(() => {
      const e = new Event('paste', { bubbles: true, cancelable: true });
      Object.defineProperty(e, 'clipboardData', {
        value: { files: data.files ?? [], getData: () => data.text ?? '' },
      });
      target.dispatchEvent(e);
    });

  it('adds a pasted picture from the page body, not from a text field', async () => {
    await open();
    const bytes = new Uint8Array([137, 80, 78, 71]);
    // The test DOM's File has no arrayBuffer; the web view's has.
    const picture = Object.assign(new File([bytes], 'shot.png', { type: 'image/png' }), {
      arrayBuffer: async () => bytes.buffer,
    });
    const field = document.createElement('input');
    document.body.appendChild(field);
    paste(field, { files: [picture] });
    await new Promise((r) => setTimeout(r, 50));
    expect(existsSync(join(t.vault, dir, 'files', 'shot.png'))).toBe(false);

    paste(document.body, { files: [picture] });
    await waitFor(() => expect(toast).toHaveBeenCalledWith(`Added ${dir}/files/shot.png`));
    expect(existsSync(join(t.vault, dir, 'files', 'shot.png'))).toBe(true);
    field.remove();
  });

  it('keeps pasted text as a dated Markdown file', async () => {
    await open();
    paste(document.body, { text: 'Notes from the tutorial' });
    await waitFor(() =>
      expect(toast).toHaveBeenCalledWith(
        expect.stringMatching(/^Added .*\/files\/Pasted \d{4}-\d\d-\d\d \d{4}\.md$/),
      ),
    );
    const name = readdirSync(join(t.vault, dir, 'files'))[0];
    expect(read(`${dir}/files/${name}`)).toBe('Notes from the tutorial');
  });
});

describe('the marking tab without a rubric', () => {
  it('asks for a rubric first, and a hand-built criterion gets the standard bands', async () => {
    await open('mark');
    fireEvent.click(screen.getByRole('button', { name: 'Build it by hand' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Criterion' }), { target: { value: 'Argument' } });
    fireEvent.change(screen.getByRole('spinbutton', { name: 'Points' }), { target: { value: '20' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add criterion' }));
    expect(await screen.findByText('1 criteria · manual rubric')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toast).toHaveBeenCalledWith(`Saved to ${dir}/rubric.md`));
    expect(read(`${dir}/rubric.md`)).toMatch(/- \*\*HD\*\* \(17 pts\):\n- \*\*D\*\* \(15 pts\):/);
  });
});

it('says when the workspace cannot be opened', async () => {
  render(
    <MemoryRouter>
      <AssignmentWorkspace id="ABCD1234/Assignments/Gone" onClose={() => {}} toast={toast} />
    </MemoryRouter>,
  );
  expect(await screen.findByText('That workspace could not be opened')).toBeTruthy();
  expect(
    screen.getByText('The folder may have been moved or renamed. Open it from the list, or make it again.'),
  ).toBeTruthy();
});
