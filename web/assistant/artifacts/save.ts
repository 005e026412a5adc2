// Saving one version of an artifact as a note, when the student presses Save.
import { useCallback, useState } from 'react';

import { writeUniqueFile } from '../chats/files';
import { isIncognito, useIncognito } from '../chats/incognito';
import { incognitoText, MemoryError } from '../memory/errors';
import { normaliseContent, parseCards, parseQuiz, parseStudyPlan, parseTable } from './content';
import { type Artifact, type ArtifactVersion } from './model';
import { checkChart, checkDiagram } from './shapes';
import { messageOf } from '../../lib/errorText';

export interface SaveTarget {
  folder: string;
  label: string;
  unit: string | null;
  project: { name: string } | null;
}

const unitCode = (u: string | null | undefined) =>
  u && /^(?:[A-Za-z]{4}\d{4}|\d{5})$/.test(u.trim()) ? u.trim().toUpperCase() : null;

export function artifactSaveTarget(
  project: { name: string; folder: string; unit: string | null } | null,
  unit: string | null,
): SaveTarget {
  if (project)
    return { folder: project.folder, label: 'Save to project', unit: unitCode(project.unit), project };
  const u = unitCode(unit);
  if (u) return { folder: `${u}/Notes`, label: `Save to ${u} notes`, unit: u, project: null };
  return { folder: 'Notes', label: 'Save to notes', unit: null, project: null };
}

export function artifactFileName(title: string, folder: string): string {
  let name = title
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/: /g, ' - ')
    .replace(/\.{2,}/g, '.')
    .replace(/[/\\:*?"<>|#^[\]]/g, '-')
    .replace(/\s+/g, ' ')
    .replace(/^[.\s]+|[.\s]+$/g, '');
  if (name.length > 80) name = name.slice(0, 80).replace(/[.\s]+$/, '');
  if (!name) name = 'Vessa artifact';
  if (/(?:^|\/)Notes$/.test(folder) && /^[A-Za-z0-9-]+$/.test(name)) name += ' (Vessa)';
  return name;
}

const fence = (language: string, content: string) =>
  ['```' + language, content.replace(/```/g, '``\u200b`'), '```'].join('\n');

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function artifactNoteBody(artifact: Artifact, version: ArtifactVersion): string {
  const content = normaliseContent(version.content);
  switch (artifact.kind) {
    case 'document':
      return content.trim();
    case 'table': {
      const rows = parseTable(content);
      if (!rows) return content;
      const row = (cells: string[]) => '| ' + cells.map((c) => c.replace(/\|/g, '\\|')).join(' | ') + ' |';
      return [row(rows[0]), row(rows[0].map(() => '---')), ...rows.slice(1).map(row)].join('\n');
    }
    case 'code':
      return fence(artifact.language ?? '', content);
    case 'page':
      return fence('html', content);
    case 'flashcards':
      return parseCards(content)
        .map((c) => `Q: ${c.front}\nA: ${c.back}\n`)
        .join('\n');
    case 'quiz':
      return parseQuiz(content)
        .map((q, i) => {
          const letter = (k: number) => String.fromCharCode(97 + k);
          return [
            `${i + 1}. ${q.q}`,
            ...q.options.map((o, k) => `   ${letter(k)}) ${o}`),
            '',
            `   Answer: ${letter(q.answer)}${q.why ? '. ' + q.why : ''}`,
            '',
          ].join('\n');
        })
        .join('\n');
    case 'study_plan':
      return parseStudyPlan(content)
        .map(
          (b) =>
            `- ${b.date} ${b.start} to ${b.end}${b.unit ? ' ' + b.unit : ''}: ${b.title}${b.why ? '. ' + b.why : ''}`,
        )
        .join('\n');
    case 'chart': {
      const c = checkChart(content);
      if (!c.ok) return fence('json', content);
      const points = c.value.series.reduce((n, s) => n + s.points.length, 0);
      return [
        `A ${c.value.type} chart of ${c.value.y.label} against ${c.value.x.label} (${c.value.series.length} series, ${plural(points, 'point', 'points')}).`,
        '',
        fence('json', JSON.stringify(c.value, null, 2)),
      ].join('\n');
    }
    case 'diagram': {
      const d = checkDiagram(content);
      if (!d.ok) return fence('json', content);
      return [
        `A diagram running ${d.value.direction === 'down' ? 'top to bottom' : 'left to right'} (${plural(d.value.nodes.length, 'box', 'boxes')}, ${plural(d.value.edges.length, 'arrow', 'arrows')}).`,
        '',
        fence('json', JSON.stringify(d.value, null, 2)),
      ].join('\n');
    }
  }
}

export function artifactNoteText(artifact: Artifact, version: ArtifactVersion, target: SaveTarget): string {
  const tags = ['note', 'tavelo', ...(target.unit ? [target.unit.toLowerCase()] : [])];
  const lines = [
    '---',
    'title: ' + JSON.stringify(artifact.title.slice(0, 200)),
    'tags: [' + tags.join(', ') + ']',
    'kind: ' + artifact.kind,
    'version: ' + version.n,
  ];
  if (target.unit) lines.push('unit: ' + target.unit);
  if (target.project) lines.push('project: ' + JSON.stringify(target.project.name.slice(0, 200)));
  lines.push('created: ' + version.at, 'generated_by: lumora-ai', '---', '', '# ' + artifact.title, '');
  lines.push(artifactNoteBody(artifact, version), '');
  return lines.join('\n');
}

/** Writes the version as a new note under a free name; never over an earlier save. */
export async function saveArtifactNote(
  artifact: Artifact,
  version: ArtifactVersion,
  target: SaveTarget,
): Promise<{ path: string; name: string }> {
  if (isIncognito()) throw new MemoryError(incognitoText);
  const name = artifactFileName(artifact.title, target.folder) + '.md';
  return writeUniqueFile(target.folder, name, artifactNoteText(artifact, version, target));
}

/**
 * Save for one view: saves the version shown and reports how it went. While the view is open it
 * remembers each saved version's path, so the view can open the note or show the version as saved.
 * The target comes from the open chat's project and scope.
 */
export function useSaveArtifact(artifact: Artifact, version: ArtifactVersion, target: SaveTarget) {
  const incognito = useIncognito();
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [saved, setSaved] = useState<Record<string, string>>({});
  const key = `${artifact.id}@${version.n}`;
  const save = useCallback(async () => {
    setSaving(true);
    try {
      const { path, name } = await saveArtifactNote(artifact, version, target);
      setSaved((s) => ({ ...s, [key]: path }));
      setMessage(`Saved as ${name} in ${target.folder}`);
      return path;
    } catch (e) {
      setMessage(messageOf(e));
      return null;
    } finally {
      setSaving(false);
    }
  }, [artifact, version, target, key]);
  return { unit: target.unit, target, save, saving, savedPath: saved[key] ?? null, message, incognito };
}
