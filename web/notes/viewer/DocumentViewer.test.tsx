/// <reference types="node" />
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridges, type FakeBridge } from '../../testing';
import { clearExtractionCache, setExtractWorkerFactory } from '../extract';
import { buildPdf, utf8 } from '../extract/testing/fixtures';
import { connectNotes } from '../index';
import { openTestVault, type TestVault } from '../testing/testVault';
import { DocumentViewer } from './DocumentViewer';
import { pageKeyAction, renderScale } from './keys';
import { clearDocumentCache } from './open';

let t: TestVault | undefined;
let bridge: FakeBridge;

beforeAll(async () => {
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker =
    await import('pdfjs-dist/legacy/build/pdf.worker.mjs');
});
beforeEach(() => {
  clearDocumentCache();
  clearExtractionCache();
  setExtractWorkerFactory(() => {
    throw new Error('in the page');
  });
  // jsdom draws nothing; the page canvases stay blank.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  t = openTestVault();
  bridge = installFakeBridge();
});
afterEach(() => {
  vi.restoreAllMocks();
  uninstallFakeBridges();
  setExtractWorkerFactory(null);
  t?.cleanup();
  t = undefined;
  connectNotes(null);
});

const slides = (n: number) => ({
  kind: 'slides',
  pages: Array.from(
    { length: n },
    (_, i) => `<div class="slide"><p>Slide body ${i + 1}</p><script>parent.x=1</script></div>`,
  ),
  pictures: [],
  width: 960,
  height: 540,
  labels: [],
  pdf: null,
  omitted: 1,
});

describe('DocumentViewer', () => {
  it('pages through a PDF with the buttons and keys, and reads its place aloud', async () => {
    t!.put('lecture.pdf', buildPdf([['1'], ['2'], ['3']]));
    render(<DocumentViewer source={{ path: 'lecture.pdf' }} />);
    const region = await screen.findByRole('region', {
      name: 'lecture.pdf, page 1 of 3. Left and right arrows change page, f presents, Escape leaves.',
    });
    expect(screen.getByRole('button', { name: 'Back' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByText('2 / 3')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'End' });
    expect(screen.getByText('3 / 3')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'PageDown' });
    expect(screen.getByText('3 / 3')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'ArrowUp' });
    expect(region).toHaveAccessibleName(expect.stringContaining('page 2 of 3'));
    fireEvent.keyDown(window, { key: 'Home', ctrlKey: true });
    expect(screen.getByText('2 / 3')).toBeInTheDocument();
  });

  it('presents with "f" and leaves with Escape', async () => {
    t!.put('lecture.pdf', buildPdf([['1'], ['2']]));
    render(<DocumentViewer source={{ path: 'lecture.pdf' }} />);
    // The key works once the viewer says it does: its pages may still be loading after the count
    // shows, and reading the file takes longer than the default wait on a loaded machine.
    await screen.findByRole('region', { name: /f presents/ }, { timeout: 5000 });
    fireEvent.keyDown(window, { key: 'f' });
    expect(screen.getByRole('dialog', { name: 'Presenting lecture.pdf' })).toBeInTheDocument();
    expect(screen.getByText('Escape leaves.')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('hands the current slide to the stamp button of a deck', async () => {
    t!.put('deck.pptx', 'PK\u0003\u0004');
    bridge.handle('quicklook_preview', () => slides(3));
    const onStamp = vi.fn();
    render(<DocumentViewer source={{ path: 'deck.pptx' }} onStamp={onStamp} />);
    await userEvent.click(await screen.findByRole('button', { name: 'Next' }));
    await userEvent.click(screen.getByRole('button', { name: 'Stamp slide 2' }));
    expect(onStamp).toHaveBeenCalledWith(2, 'slide');
    expect(screen.getByText(/One picture was too large to include\.$/)).toBeInTheDocument();
  });

  it('shows a preview page in a frame that may run nothing and sends no referrer', async () => {
    t!.put('deck.pptx', 'PK\u0003\u0004');
    bridge.handle('quicklook_preview', () => slides(1));
    render(<DocumentViewer source={{ path: 'deck.pptx' }} />);
    const frame = (await screen.findByTitle('deck.pptx, page 1')) as HTMLIFrameElement;
    expect(frame.getAttribute('sandbox')).toBe('');
    expect(frame.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(frame.getAttribute('srcdoc')).toContain('Slide body 1');
  });

  it('renders a Markdown file with the note renderer and says when it was cut', async () => {
    t!.put('n.md', '# Heading\n\n' + 'word '.repeat(120_000));
    render(<DocumentViewer source={{ path: 'n.md' }} />);
    expect(await screen.findByRole('heading', { name: 'Heading' })).toBeInTheDocument();
    expect(screen.getByText('Cut short at the display limit.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Next' })).toBeNull();
  });

  it('shows a table with a sheet header and its row count', async () => {
    t!.put('marks.csv', 'Name,Mark\nAda,91\n');
    render(<DocumentViewer source={{ path: 'marks.csv' }} />);
    expect(await screen.findByRole('columnheader', { name: 'Mark' })).toBeInTheDocument();
    expect(screen.getByText('2 rows')).toBeInTheDocument();
  });

  it('shows why a file cannot be shown, with the ways out and their failures', async () => {
    t!.put('talk.key', 'PK\u0003\u0004');
    bridge.handle('quicklook_preview', () => {
      throw 'Lumora could not preview that file';
    });
    bridge.handle('office_to_pdf', () => {
      throw 'No application on this computer could open that file, so it could not be converted';
    });
    bridge.handle('vault_reveal', () => {
      throw 'This computer has no app that opens that file';
    });
    render(<DocumentViewer source={{ path: 'talk.key' }} />);
    expect(
      await screen.findByText(/^Lumora could not preview that file\. No application/),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Open in default app' }));
    expect(await screen.findByText('This computer has no app that opens that file')).toBeInTheDocument();
    expect(bridge.callsTo('vault_reveal')).toEqual([{ rel: 'talk.key', action: 'open' }]);
    expect(screen.getByRole('button', { name: 'Show in file manager' })).toBeInTheDocument();
  });

  it('ignores a late answer for a file no longer shown', async () => {
    t!.put('a.md', 'first file');
    t!.put('b.md', 'second file');
    let release: () => void = () => undefined;
    const gate = new Promise<void>((ok) => (release = ok));
    const readFile = t!.fs.readFile;
    t!.fs.readFile = async (p) => {
      if (p.endsWith('a.md')) await gate;
      return readFile(p);
    };
    const { rerender } = render(<DocumentViewer source={{ path: 'a.md' }} />);
    rerender(<DocumentViewer source={{ path: 'b.md' }} />);
    expect(await screen.findByText('second file')).toBeInTheDocument();
    await act(async () => release());
    await waitFor(() => expect(screen.queryByText('first file')).toBeNull());
    expect(screen.getByText('second file')).toBeInTheDocument();
  });

  it('opens a file held in memory', async () => {
    render(<DocumentViewer source={{ key: 'att-1', name: 'pasted.txt', bytes: utf8('Held **here**') }} />);
    expect((await screen.findByText('here')).tagName).toBe('STRONG');
  });
});

describe('viewer keys', () => {
  const input = document.createElement('input');
  it.each([
    [{ key: 'ArrowLeft' }, true, 'back'],
    [{ key: 'PageUp' }, true, 'back'],
    [{ key: 'ArrowDown' }, true, 'forward'],
    [{ key: 'Home' }, true, 'first'],
    [{ key: 'End' }, true, 'last'],
    [{ key: 'f' }, true, 'present'],
    [{ key: 'f' }, false, null],
    [{ key: 'Escape' }, true, 'leave'],
    [{ key: 'ArrowRight', metaKey: true }, true, null],
    [{ key: 'ArrowRight', altKey: true }, true, null],
    [{ key: 'ArrowRight', target: input }, true, null],
    [{ key: 'x' }, true, null],
  ])('%j (presentable %s) → %s', (e, presentable, action) => {
    const event = { metaKey: false, ctrlKey: false, altKey: false, target: document.body, ...e };
    expect(pageKeyAction(event as unknown as KeyboardEvent, presentable)).toBe(action);
  });
});

describe('page drawing scale', () => {
  it.each([
    ['the pixel ratio', { width: 600, height: 800 }, 1, 2, false, 2],
    ['at most twice', { width: 600, height: 800 }, 1, 3, false, 2],
    ['doubled while presenting', { width: 600, height: 800 }, 1, 2, true, 4],
    ['capped on the long side', { width: 600, height: 800 }, 4, 2, false, 4096 / 800],
    ['never below a fifth', { width: 600, height: 800 }, 0.01, 1, false, 0.2],
  ])('%s', (_what, page, css, ratio, presenting, scale) => {
    expect(renderScale(page, css, ratio, presenting)).toBeCloseTo(scale);
  });
});
