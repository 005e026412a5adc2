import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadLibrary, type LibraryNote } from '../notes/library';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { lending, renderWithFeatures } from '../testing/features';
import { audioLeftText, Reader } from './Reader';

const path = 'ABCD1234/Lectures/Week 03/recording-2026-03-16-0900.md';
const text = [
  '---',
  'kind: recording',
  'recording_kind: lecture',
  'unit: ABCD1234',
  'recording: rec-20260316-090000',
  '---',
  '',
  '# ABCD1234 Lecture',
  '',
  '## Transcript',
  '',
  '[00:00:02] welcome back',
  '',
].join('\n');

// The recordings area's side of the seams, as small as the reader needs it.
const readRecording = (t: string) =>
  t.includes('kind: recording')
    ? {
        title: 'ABCD1234 Lecture',
        summary: '',
        lines: [{ at: 2, text: 'welcome back' }],
        started: null,
        date: null,
        unit: 'ABCD1234',
        week: 3,
        kind: 'lecture' as const,
        recording: 'rec-20260316-090000',
        durationS: 40,
      }
    : null;

let t: TestVault;
let note: LibraryNote;
const busy = { text: null as string | null };
const deleteAudio = vi.fn(async () => {});
const toasts: string[] = [];

function show() {
  return renderWithFeatures(
    [
      lending({
        recordingNoteBusyMessage: (p) => (p === path ? busy.text : null),
        deleteRecordingAudio: deleteAudio,
        RecordingView: () => <p>The recording view</p>,
      }),
    ],
    <Reader
      note={note}
      ctx={{ incognito: false }}
      full={false}
      onFull={() => {}}
      onChanged={() => {}}
      onDeleted={() => {}}
      onOpen={() => {}}
      toast={(m) => toasts.push(m)}
    />,
  );
}

beforeEach(async () => {
  t = openTestVault();
  t.put(path, text);
  note = (await loadLibrary({ readRecording }, true)).notes.find((n) => n.path === path)!;
  busy.text = null;
  deleteAudio.mockClear();
  toasts.length = 0;
});
afterEach(() => t.cleanup());

describe('a recording note in the reader', () => {
  it('shows the recording view, and refuses a rename once the recorder is writing it', async () => {
    show();
    expect(await screen.findByText('The recording view')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Rename' }));
    fireEvent.change(screen.getByLabelText('New name'), { target: { value: 'Week 3 lecture' } });
    busy.text = 'Vessa is still writing this recording. Stop it first.';
    await act(async () => fireEvent.submit(screen.getByLabelText('New name').closest('form')!));
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Vessa is still writing this recording. Stop it first.',
    );
    expect(existsSync(join(t.vault, path))).toBe(true);
  });

  it('deletes its audio with it, and says so first; a busy note is not deleted', async () => {
    show();
    fireEvent.click(await screen.findByRole('button', { name: 'Delete' }));
    expect(screen.getByRole('alertdialog')).toHaveTextContent(
      `The file ${path} is removed from your notes folder. This also deletes its audio. This can't be undone.`,
    );
    busy.text = 'Vessa is still writing its summary.';
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Delete note' })));
    expect(toasts).toEqual(['Vessa is still writing its summary.']);
    expect(existsSync(join(t.vault, path))).toBe(true);

    busy.text = null;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Delete note' })));
    await waitFor(() => expect(toasts).toContain('Deleted ABCD1234 Lecture'));
    expect(existsSync(join(t.vault, path))).toBe(false);
    expect(deleteAudio).toHaveBeenCalledWith('rec-20260316-090000');
  });

  it('says the audio stayed when it could not be removed, though the note is gone', async () => {
    deleteAudio.mockRejectedValueOnce(new Error('unreadable'));
    show();
    fireEvent.click(await screen.findByRole('button', { name: 'Delete' }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Delete note' })));
    await waitFor(() => expect(toasts).toEqual([`Deleted ABCD1234 Lecture. ${audioLeftText}`]));
    expect(existsSync(join(t.vault, path))).toBe(false);
  });
});
