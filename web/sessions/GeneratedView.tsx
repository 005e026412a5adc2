// One made text: when it was made, Copy, Download, Make again, what it was made from and where
// it is filed, then the text itself.
import { useState } from 'react';
import { dialog, fs, isDesktopApp } from '../bridge';
import { copyText } from '../lib/clipboard';
import { Button, cn } from '../ui';
import { useSlot } from '../shell/registry';
import {
  browserDownload,
  exportFormats,
  exportResultText,
  exportSessionText,
  type ExportFormat,
} from './exportText';
import { filedMessage, stripFrontmatter } from './generatedFiles';
import type { GeneratedKind, GeneratedText } from './sessionRecord';
import { madeFromLine } from './sessionText';

const madeAt = (at: number) =>
  new Intl.DateTimeFormat('en-AU', {
    day: 'numeric',
    month: 'short',
    hour: 'numeric',
    minute: '2-digit',
  }).format(at);

const desktopExport = {
  pick: (defaultPath: string, extension: string, typeName: string) =>
    dialog.save({ defaultPath, filters: [{ name: typeName, extensions: [extension] }] }),
  write: (path: string, data: string | Uint8Array) =>
    typeof data === 'string' ? fs.writeTextFile(path, data) : fs.writeFile(path, data),
  download: browserDownload,
};

export function GeneratedView(props: {
  kind: GeneratedKind;
  text: GeneratedText;
  unit: string;
  week: number;
  running: boolean;
  onMakeAgain: () => void;
}) {
  const { kind, text: g } = props;
  const [note, setNote] = useState<string | null>(null);
  const NoteView = useSlot('NoteView');
  const body = stripFrontmatter(g.text);
  const filed = filedMessage(kind, g);
  const made = g.from ? madeFromLine(g.from) : '';

  async function download(format: ExportFormat) {
    const r = await exportSessionText(g, { unit: props.unit, week: props.week, kind }, format, {
      desktop: isDesktopApp(),
      ...desktopExport,
    });
    setNote(exportResultText(r));
  }

  return (
    <div className="flex flex-col gap-3" data-testid={`generated-${kind}`}>
      <div className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
        <span>AI generated, {madeAt(g.at)}</span>
        <Button
          size="sm"
          variant="outline"
          onClick={() => void copyText(g.text).then((ok) => ok && setNote('Copied to the clipboard'))}
        >
          Copy
        </Button>
        {exportFormats.map((f) => (
          <Button
            key={f.format}
            size="sm"
            variant="outline"
            title={f.help}
            onClick={() => void download(f.format)}
          >
            Download {f.label}
          </Button>
        ))}
        <Button size="sm" variant="outline" disabled={props.running} onClick={props.onMakeAgain}>
          {props.running ? 'Making' : 'Make again'}
        </Button>
      </div>
      {note && (
        <p role="status" className="text-sm text-ink-2">
          {note}
        </p>
      )}
      {made && <p className="text-sm text-ink-2">{made}</p>}
      <p className={cn('text-sm', g.path ? 'text-ink-2' : 'text-warn')}>{filed}</p>
      <p className="font-mono text-xs text-ink-3">generated_by: lumora-ai</p>
      {NoteView ? (
        <NoteView path={g.path ?? g.file} text={body} />
      ) : (
        <pre className="whitespace-pre-wrap text-sm">{body}</pre>
      )}
      {g.from?.leftOut && <p className="text-sm text-ink-2">{g.from.leftOut}</p>}
    </div>
  );
}
