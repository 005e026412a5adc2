// Downloading a generated study text as the Markdown it is, or as a Word document.
import { markdownToDocx } from './docx';
import { stripFrontmatter } from './generatedFiles';
import type { GeneratedKind, GeneratedText } from './sessionRecord';
import { madeFromLine } from './sessionText';

export type ExportFormat = 'md' | 'docx';

export const exportFormats: readonly {
  format: ExportFormat;
  label: string;
  help: string;
  mime: string;
  typeName: string;
}[] = [
  {
    format: 'md',
    label: 'Markdown (.md)',
    help: 'The file as it is filed in your notes folder.',
    mime: 'text/markdown;charset=utf-8',
    typeName: 'Markdown',
  },
  {
    format: 'docx',
    label: 'Word document (.docx)',
    help: 'Headings and bullets kept, to edit or print.',
    mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
    typeName: 'Word document',
  },
];

const kindWords: Record<GeneratedKind, string> = {
  clean: 'clean notes',
  summary: 'summary',
  flashcards: 'flashcards',
  practice: 'practice questions',
  missed: 'missed points',
};

export function exportBaseName(unit: string, week: number, kind: GeneratedKind): string {
  return `${unit} Week ${week} ${kindWords[kind]}`
    .replace(/[\u0000-\u001F/\\:*?"<>|]/g, '-')
    .replace(/\s+/g, ' ')
    .trim();
}

const longDate = (at: Date) =>
  new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'long', year: 'numeric' }).format(at);

export function exportFooter(g: GeneratedText, at: Date): string {
  const made = g.from ? madeFromLine(g.from) : '';
  return [`Made by Lumora AI on ${longDate(at)}.`, made, g.from?.leftOut ?? '']
    .filter((s) => s.trim() !== '')
    .join(' ');
}

export interface ExportServices {
  desktop: boolean;
  pick(defaultName: string, extension: string, typeName: string): Promise<string | null>;
  write(path: string, data: string | Uint8Array): Promise<unknown>;
  download(name: string, data: string | Uint8Array, mime: string): void;
}

export type ExportResult =
  { status: 'saved'; name: string } | { status: 'cancelled' } | { status: 'failed'; reason: string };

export async function exportSessionText(
  g: GeneratedText,
  about: { unit: string; week: number; kind: GeneratedKind },
  format: ExportFormat,
  services: ExportServices,
  now: Date = new Date(),
): Promise<ExportResult> {
  try {
    const base = exportBaseName(about.unit, about.week, about.kind);
    const name = `${base}.${format}`;
    const spec = exportFormats.find((f) => f.format === format) ?? exportFormats[0];
    const data =
      format === 'md'
        ? g.text
        : markdownToDocx(stripFrontmatter(g.text), { title: base, footer: exportFooter(g, now) }, now);
    if (services.desktop) {
      const path = await services.pick(name, format, spec.typeName);
      if (!path) return { status: 'cancelled' };
      await services.write(path, data);
      return { status: 'saved', name: path.split(/[\\/]/).pop() as string };
    }
    services.download(name, data, spec.mime);
    return { status: 'saved', name };
  } catch (e) {
    const reason = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
    return { status: 'failed', reason: reason || 'Something went wrong.' };
  }
}

export function exportResultText(r: ExportResult): string | null {
  if (r.status === 'saved') return `Saved ${r.name}`;
  if (r.status === 'cancelled') return null;
  return `That could not be saved: ${r.reason.replace(/\.$/, '')}. Copy puts it on the clipboard instead.`;
}

/** The browser's download of a file, through an object URL released a second later. */
export function browserDownload(name: string, data: string | Uint8Array, mime: string): void {
  const blob = new Blob([typeof data === 'string' ? data : new Uint8Array(data)], { type: mime });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
