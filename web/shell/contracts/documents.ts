// What the document viewer and the desktop's own handling of files lend: a file of the notes
// folder shown in the app, a note rendered, and a file opened or shown where it lies. Without
// them a unit's file page shows only its name and the notes list shows a note as text.
import type { ComponentType } from 'react';

export interface DocumentViewerSlotProps {
  path: string;
  /** "bare" leaves out captions and the page controls' frame. */
  chrome?: 'full' | 'bare';
  thumbnails?: boolean;
  /** A page the caller holds; the viewer reports its own changes and its page count. */
  page?: number;
  onPage?: (page: number) => void;
  onPages?: (count: number | null) => void;
}

export interface DocumentSlots {
  /** Shows a file of the notes folder (its path relative to the folder). */
  DocumentViewer?: ComponentType<DocumentViewerSlotProps>;
  /** Renders a Markdown note's text. */
  NoteView?: ComponentType<{ path: string; text: string }>;
  /** Whether the app can open this file in the program the student uses for it. */
  canOpenOriginal?: (path: string) => boolean;
  openOriginal?: (path: string) => Promise<void>;
  /** Shows the file in the system's file manager. */
  revealInFolder?: (path: string) => Promise<void>;
  /** Opens a note in the notes page. */
  openNote?: (path: string) => void;
  /** A chosen file's text, read on this computer; `note` says why nothing readable came out. */
  readFileText?: (file: File) => Promise<{ text: string; note?: string | null }>;
}

/** What the document extractor lends the assistant: a file's text, or null when it has none. */
export interface DocumentTextSlots {
  documentText?: (path: string) => Promise<{ text: string; note?: string | null } | null>;
}
