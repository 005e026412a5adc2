import { setNotesPlatform, type NotesPlatform } from './platform';
import { resetNotesIndex } from './notesIndex';

/** Connects the notes folder to the shell (or, in tests, to a fake); null disconnects it. */
export function connectNotes(platform: NotesPlatform | null): void {
  setNotesPlatform(platform);
  resetNotesIndex();
}

export { VaultError, noNotesFolderText, notInDesktopText } from './errors';
export {
  describeNotesFolder,
  notesFolderChoices,
  notesFolderFacts,
  notesFolderOfflineTip,
  notesFolderSyncText,
} from './folder';
export type { NotesCloud, NotesFolderChoice, NotesFolderDescription, NotesPlace } from './folder';
export {
  createVaultFile,
  listVaultFolder,
  makeVaultFolder,
  readVaultText,
  removeVaultFile,
  vaultFolderExists,
  writeVaultText,
} from './vaultFiles';
export { quoteFrontmatterValue, splitFrontmatter } from './frontmatter';
export { captureToInbox, inboxPath, sydneyTimestamp } from './inbox';
export { ensureVaultLayout } from './layout';
export { chooseNotesFolder, storedVaultPath, vaultRoot } from './location';
export { listNotes, notesIndex, notesSummary, readNote, searchNotes } from './notesIndex';
export type { Note, NoteBacklink, NoteListing, NotesIndex, ReadNote } from './notesIndex';
export { checkNotePath, importExtensions, joinPath, normalisePath } from './paths';
export { notesPlatform } from './platform';
export type {
  FolderDialogOptions,
  NotesDirEntry,
  NotesFileInfo,
  NotesFs,
  NotesPlatform,
  NotesSettings,
} from './platform';
export type { SearchHit } from './search';
export { invalidateNotesIndex, useNotesGeneration } from './stale';
export { readNoteTool, searchNotesTool } from './tools';
export {
  deleteNote,
  freeVaultPath,
  moveVaultFile,
  noteExists,
  readOwnJson,
  readVaultBytes,
  vaultFileExists,
  writeNote,
  writeNoteAtomic,
  writeOwnJson,
  writeVaultBytes,
} from './writes';
export {
  attachmentLimits,
  classifyFile,
  extractFileText,
  extractText,
  ExtractionError,
  fileKindOf,
  isOfficeFile,
  maxExtractBytes,
  officeExtensions,
} from './extract';
export type { Classification, ExtractOptions, ExtractionResult, FileKind, Slide } from './extract';
export {
  DocumentViewer,
  documentPageCount,
  documentPageText,
  MarkdownView,
  NoteView,
  openDocument,
  slidesText,
  VaultDocumentViewer,
  vaultReveal,
} from './viewer';
export type { DocumentSource, DocumentViewerProps, MarkdownViewProps, ViewerDocument } from './viewer';
