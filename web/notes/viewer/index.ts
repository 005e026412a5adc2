export {
  DocumentError,
  needsDesktopText,
  officeToPdf,
  openableExtensions,
  quicklookPreview,
  validPreview,
  vaultReveal,
} from './commands';
export type { Preview, PreviewKind } from './commands';
export { DocumentViewer, VaultDocumentViewer } from './DocumentViewer';
export type { DocumentViewerProps } from './DocumentViewer';
export { MarkdownView } from './markdown/MarkdownView';
export type { MarkdownViewProps } from './markdown/MarkdownView';
export { NoteView } from './NoteView';
export {
  clearDocumentCache,
  documentPageCount,
  documentPageText,
  openDocument,
  slidesText,
  stripHtmlComments,
} from './open';
export type { DocumentSource, SheetTable, ViewerDocument } from './open';
