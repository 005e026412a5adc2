// The document extractor as the results import uses it: a spreadsheet or text file's text read on
// this Mac. Filled where the extractor is built; until then the import offers pasting only.
export interface ExtractedText {
  text: string;
  /** Why nothing readable came out, when the extractor says. */
  note?: string | null;
}

export const resultsFileReader: { read: ((file: File) => Promise<ExtractedText>) | null } = { read: null };
