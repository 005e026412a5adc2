// An artifact version drawn by its kind. Nothing is written anywhere unless the student presses
// one of the views' buttons.
import { useMemo } from 'react';
import { RichText } from '../../transcript/RichText';
import { CodeBlock } from '../../transcript/InlineMarkdown';
import { parseCards, parseQuiz, parseStudyPlan, parseTable } from '../content';
import type { Artifact } from '../model';
import { checkChart, checkDiagram } from '../shapes';
import { ChartView } from './ChartView';
import { DiagramView } from './DiagramView';
import { FlashcardsView } from './FlashcardsView';
import { sanitizePageHtml } from './pageHtml';
import { QuizView } from './QuizView';
import { StudyPlanView } from './StudyPlanView';

export interface ArtifactViewProps {
  artifact: Artifact;
  /** The version number to show; the latest when absent or unknown. */
  version?: number;
  /** The unit offered for filing: the project's, else the scope's. */
  unit?: string | null;
  /** The compact layout beside a spoken conversation. */
  fit?: boolean;
}

export function PageFrame({ html, title, fit = false }: { html: string; title: string; fit?: boolean }) {
  const doc = useMemo(() => sanitizePageHtml(html), [html]);
  return (
    <iframe
      title={title}
      sandbox=""
      referrerPolicy="no-referrer"
      srcDoc={doc}
      className="block w-full rounded-md border border-border bg-white"
      style={{ height: fit ? 'min(44vh, 420px)' : 'min(70vh, 720px)' }}
    />
  );
}

function TableView({ content }: { content: string }) {
  const rows = parseTable(content);
  if (!rows) return <pre className="overflow-x-auto whitespace-pre-wrap text-sm">{content}</pre>;
  const [head, ...body] = rows;
  return (
    <div className="overflow-x-auto">
      <table className="w-full border-collapse text-sm">
        <thead>
          <tr>
            {head.map((c, k) => (
              <th key={k} className="border-b border-border px-2 py-1 text-left font-semibold">
                {c}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {body.map((r, k) => (
            <tr key={k}>
              {r.map((c, j) => (
                <td key={j} className="border-b border-border/60 px-2 py-1 align-top">
                  {c}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function ArtifactView({ artifact, version, unit = null, fit = false }: ArtifactViewProps) {
  const shown =
    artifact.versions.find((v) => v.n === version) ?? artifact.versions[artifact.versions.length - 1];
  const content = shown?.content ?? '';
  const n = shown?.n ?? 1;
  const body = (() => {
    switch (artifact.kind) {
      case 'document':
        return <RichText text={content} />;
      case 'table':
        return <TableView content={content} />;
      case 'code':
        return <CodeBlock language={artifact.language ?? ''} text={content} />;
      case 'flashcards':
        return (
          <FlashcardsView
            key={n}
            cards={parseCards(content)}
            artifactId={artifact.id}
            version={n}
            title={artifact.title}
            unit={unit}
          />
        );
      case 'quiz':
        return <QuizView key={n} questions={parseQuiz(content)} />;
      case 'study_plan':
        return (
          <StudyPlanView
            key={n}
            blocks={parseStudyPlan(content)}
            artifactId={artifact.id}
            title={artifact.title}
            unit={unit}
          />
        );
      case 'page':
        return <PageFrame html={content} title={artifact.title} fit={fit} />;
      case 'chart': {
        const checked = checkChart(content);
        return <ChartView key={n} chart={checked.ok ? checked.value : null} content={content} />;
      }
      case 'diagram': {
        const checked = checkDiagram(content);
        return <DiagramView key={n} diagram={checked.ok ? checked.value : null} fit={fit} />;
      }
    }
  })();
  return (
    <div data-artifact-kind={artifact.kind} data-artifact-version={n} className="min-w-0">
      {body}
    </div>
  );
}

export function ArtifactVersionPicker({
  artifact,
  value,
  onChange,
}: {
  artifact: Artifact;
  value: number;
  onChange: (version: number) => void;
}) {
  const versions = artifact.versions.map((v) => v.n);
  const last = versions[versions.length - 1] ?? 1;
  if (versions.length <= 1) return <span className="text-xs text-muted-foreground">Version 1</span>;
  return (
    <select
      aria-label="Version"
      className="rounded-md border border-border bg-background px-2 py-0.5 text-xs"
      value={value}
      onChange={(e) => onChange(Number(e.target.value))}
    >
      {[...versions].reverse().map((v) => (
        <option key={v} value={v}>{`Version ${v} of ${last}`}</option>
      ))}
    </select>
  );
}
