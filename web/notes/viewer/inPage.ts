// The files the page reads itself: text and Markdown, comma- or tab-separated tables, pictures.
import { extensionOf, type FileKind } from '../classify';
import { viewerSheetColumns, viewerSheetRows, viewerTextChars } from '../extract/limits';
import { decodeText } from '../extract/text';
import type { ViewerDocument } from './open';

export interface SheetTable {
  name: string;
  rows: string[][];
  /** More rows than the display limit were in the file. */
  cut: boolean;
}

/** Markdown without its HTML comments, except inside fenced code and inline code spans. */
export function stripHtmlComments(markdown: string): string {
  const out: string[] = [];
  let fence: string | null = null;
  let inComment = false;
  for (const line of markdown.split('\n')) {
    const mark = /^\s{0,3}(`{3,}|~{3,})/.exec(line)?.[1];
    if (!inComment && fence !== null) {
      if (mark && mark[0] === fence[0] && mark.length >= fence.length) fence = null;
      out.push(line);
      continue;
    }
    if (!inComment && mark) {
      fence = mark;
      out.push(line);
      continue;
    }
    let kept = '';
    let i = 0;
    while (i < line.length) {
      if (inComment) {
        const end = line.indexOf('-->', i);
        if (end < 0) {
          i = line.length;
          break;
        }
        inComment = false;
        i = end + 3;
        continue;
      }
      if (line[i] === '`') {
        const run = /^`+/.exec(line.slice(i))![0];
        const close = line.indexOf(run, i + run.length);
        if (close >= 0) {
          kept += line.slice(i, close + run.length);
          i = close + run.length;
          continue;
        }
        kept += run;
        i += run.length;
        continue;
      }
      if (line.startsWith('<!--', i)) {
        inComment = true;
        i += 4;
        continue;
      }
      kept += line[i];
      i++;
    }
    // A line that held only a comment goes with it.
    if (kept.trim() !== '' || line.trim() === '' || !/<!--|-->/.test(line)) out.push(kept);
  }
  return out.join('\n');
}

export function textDocument(bytes: Uint8Array, kind: FileKind): ViewerDocument {
  let text = decodeText(bytes);
  if (kind === 'markdown') text = stripHtmlComments(text);
  const truncated = text.length > viewerTextChars;
  return { type: 'text', markdown: truncated ? text.slice(0, viewerTextChars) : text, truncated };
}

/** The table reader is large and only tables need it, so it loads with the first one opened. */
export async function sheetDocument(bytes: Uint8Array, name: string): Promise<ViewerDocument> {
  const XLSX = await import('@e965/xlsx');
  const book = XLSX.read(decodeText(bytes), {
    type: 'string',
    FS: extensionOf(name) === 'tsv' ? '\t' : ',',
    dense: true,
    cellFormula: false,
    cellHTML: false,
    sheetRows: viewerSheetRows + 1,
  });
  const sheets: SheetTable[] = [];
  for (const sheetName of book.SheetNames) {
    const all = XLSX.utils.sheet_to_json<unknown[]>(book.Sheets[sheetName], {
      header: 1,
      raw: false,
      defval: '',
    });
    const rows = all
      .slice(0, viewerSheetRows)
      .map((r) => r.slice(0, viewerSheetColumns).map((c) => String(c ?? '')));
    if (rows.some((r) => r.some((c) => c !== '')))
      sheets.push({ name: sheetName, rows, cut: all.length > viewerSheetRows });
  }
  return sheets.length ? { type: 'sheet', sheets } : { type: 'none', why: 'That file has no rows in it.' };
}

export function imageDocument(bytes: Uint8Array, mimeType: string): ViewerDocument {
  const type = mimeType.startsWith('image/') ? mimeType : 'image/png';
  try {
    return { type: 'image', url: URL.createObjectURL(new Blob([bytes.slice()], { type })) };
  } catch {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { type: 'image', url: `data:${type};base64,${btoa(binary)}` };
  }
}
