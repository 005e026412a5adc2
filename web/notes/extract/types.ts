import type { FileKind } from '../classify';

export interface Slide {
  index: number;
  title: string;
  lines: string[];
  /** Data addresses of the slide's pictures. */
  images: string[];
}

export interface ExtractionResult {
  kind: FileKind;
  text: string;
  /** The length of `text`. */
  chars: number;
  truncated: boolean;
  mimeType: string;
  name: string;
  source: 'extracted' | 'cache';
  /** Page or slide count. */
  pages?: number;
  /** Every sheet's name. */
  sheets?: string[];
  slides?: Slide[];
  note?: string;
}

export interface ExtractRequest {
  bytes: Uint8Array;
  kind: FileKind;
  mimeType: string;
  name: string;
  maxChars: number;
}

/** What the worker answers for a request of the same id. */
export type WorkerAnswer =
  { id: number; ok: true; result: ExtractionResult } | { id: number; ok: false; error: string };

/** A failure of extraction, worded for the student. */
export class ExtractionError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ExtractionError';
  }
}
