// Artifacts: the pieces of work Vessa makes beside a chat, their versions, and the checks that keep
// each kind's content drawable.
import { normaliseContent, parseCards, parseQuiz, parseStudyPlan, parseTable } from './content';
import { artifactKinds } from '../../notes/library/model';
import { chartExample, checkChart, checkDiagram, diagramExample } from './shapes';

export { artifactKinds };
export type ArtifactKind = (typeof artifactKinds)[number];

export const kindLabels: Record<ArtifactKind, string> = {
  document: 'Document',
  table: 'Table',
  code: 'Code',
  flashcards: 'Flashcards',
  quiz: 'Quiz',
  study_plan: 'Study plan',
  page: 'Page',
  chart: 'Chart',
  diagram: 'Diagram',
};

export const kindPhrases: Record<ArtifactKind, string> = {
  document: 'a document',
  table: 'a table',
  code: 'some code',
  flashcards: 'some flashcards',
  quiz: 'a quiz',
  study_plan: 'a study plan',
  page: 'a page',
  chart: 'a chart',
  diagram: 'a diagram',
};

export interface ArtifactVersion {
  n: number;
  content: string;
  at: string;
  /** The answer that made it: its index among the chat's answers with text, from 0. */
  turn: number;
}

export interface Artifact {
  id: string;
  kind: ArtifactKind;
  title: string;
  language: string | null;
  versions: ArtifactVersion[];
}

export type ArtifactOp =
  | { op: 'create'; id: string; kind: ArtifactKind; title: string; language: string | null; content: string }
  | { op: 'update'; id: string; content: string; title: string | null };

export class ArtifactError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ArtifactError';
  }
}

export const maxArtifacts = 24;
export const maxVersions = 20;
export const maxContent = 60000;

export const isArtifactKind = (k: unknown): k is ArtifactKind => artifactKinds.includes(k as ArtifactKind);

export function cleanTitle(title: unknown): string {
  return String(title ?? '')
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, 120);
}

export function cleanLanguage(language: unknown): string | null {
  if (typeof language !== 'string') return null;
  const l = language.trim().toLowerCase();
  return /^[a-z0-9+#.-]{1,24}$/.test(l) ? l : null;
}

const quizExample = '{"questions":[{"q":"...","options":["...","..."],"answer":0,"why":"..."}]}';
const planExample =
  '{"blocks":[{"date":"YYYY-MM-DD","start":"HH:MM","end":"HH:MM","unit":"ABCD1234","title":"...","why":"..."}]}';

/** The content normalised, or the sentence that says what is wrong with it for the kind. */
export function checkContent(kind: ArtifactKind, raw: unknown): string {
  const content = normaliseContent(String(raw ?? ''));
  if (content.trim() === '') throw new ArtifactError('The content is empty.');
  if (content.length > maxContent)
    throw new ArtifactError(
      `The content is longer than ${maxContent.toLocaleString('en-AU')} characters. Split it into two artifacts.`,
    );
  switch (kind) {
    case 'table':
      if (!parseTable(content))
        throw new ArtifactError(
          'A table artifact must be a markdown table with a header row and at least one row.',
        );
      break;
    case 'flashcards':
      if (parseCards(content).length === 0)
        throw new ArtifactError(
          "A flashcards artifact must be cards written as 'Q: question' on one line and 'A: answer' on the next, with a blank line between cards.",
        );
      break;
    case 'quiz':
      if (parseQuiz(content).length === 0)
        throw new ArtifactError(
          `A quiz artifact must be JSON: ${quizExample}, with answer the index of the right option.`,
        );
      break;
    case 'study_plan':
      if (parseStudyPlan(content).length === 0)
        throw new ArtifactError(
          `A study_plan artifact must be JSON: ${planExample}, each block ending after it starts.`,
        );
      break;
    case 'chart': {
      const c = checkChart(content);
      if (!c.ok)
        throw new ArtifactError(
          `A chart artifact must be JSON: ${chartExample}, with type bar, line or scatter. Problem: ${c.problem}`,
        );
      break;
    }
    case 'diagram': {
      const d = checkDiagram(content);
      if (!d.ok)
        throw new ArtifactError(
          `A diagram artifact must be JSON: ${diagramExample}, with direction down or right, ids of 1 to 32 letters, digits, "-" or "_", roles among start, step, cause, effect, outcome, risk and note, and edges from and to node ids. Problem: ${d.problem}`,
        );
      break;
    }
    default:
      break;
  }
  return content;
}

function nextId(artifacts: readonly Artifact[]): string {
  const top = Math.max(0, ...artifacts.map((a) => Number(/^a(\d+)$/.exec(a.id)?.[1] ?? 0)));
  return 'a' + (top + 1);
}

/** Checks a create_artifact or update_artifact call against the conversation's artifacts. */
export function artifactCall(
  tool: string,
  input: Record<string, unknown>,
  artifacts: readonly Artifact[],
): ArtifactOp {
  if (tool === 'create_artifact') {
    const kind = input.kind;
    if (!isArtifactKind(kind)) throw new ArtifactError(`kind must be one of ${artifactKinds.join(', ')}.`);
    if (artifacts.length >= maxArtifacts)
      throw new ArtifactError('This conversation already has 24 artifacts. Update one instead.');
    const title = cleanTitle(input.title);
    if (!title) throw new ArtifactError('Give the artifact a short title.');
    const content = checkContent(kind, input.content);
    return {
      op: 'create',
      id: nextId(artifacts),
      kind,
      title,
      language: kind === 'code' ? cleanLanguage(input.language) : null,
      content,
    };
  }
  const id = String(input.id ?? '').trim();
  const artifact = artifacts.find((a) => a.id === id);
  if (!artifact)
    throw new ArtifactError(
      `There is no artifact "${id}" in this conversation. Use an id from the list you were given, or create a new one.`,
    );
  if (artifact.versions.length >= maxVersions)
    throw new ArtifactError(`${id} already has 20 versions. Create a new artifact instead.`);
  const content = checkContent(artifact.kind, input.content);
  const title = cleanTitle(input.title);
  return { op: 'update', id, content, title: title || null };
}

const keptNote =
  "It is open in the panel beside the chat. Nothing is saved to the student's folder until they press Save.";

export function artifactToolResult(op: ArtifactOp, version: number): string {
  if (op.op === 'create')
    return `Created artifact ${op.id}, ${JSON.stringify(op.title)} (version 1). ${keptNote}`;
  return `Updated artifact ${op.id} to version ${version}. The earlier versions are kept. ${keptNote}`;
}

export function latestVersion(artifact: Artifact): ArtifactVersion {
  return artifact.versions[artifact.versions.length - 1];
}

export function versionContent(version: ArtifactVersion | undefined): string {
  return version?.content ?? '';
}

/** The artifacts after an operation; an update keeps the last 20 versions. */
export function applyArtifactOp(
  artifacts: readonly Artifact[],
  op: ArtifactOp,
  turn: number,
  at: string,
): Artifact[] {
  if (op.op === 'create') {
    return [
      ...artifacts,
      {
        id: op.id,
        kind: op.kind,
        title: op.title,
        language: op.language,
        versions: [{ n: 1, content: op.content, at, turn }],
      },
    ];
  }
  return artifacts.map((a) => {
    if (a.id !== op.id) return a;
    const n = (a.versions.length ? latestVersion(a).n : 0) + 1;
    return {
      ...a,
      title: op.title ?? a.title,
      versions: [...a.versions, { n, content: op.content, at, turn }].slice(-maxVersions),
    };
  });
}

const promptBudget = 24000;

/** What the model is told of the conversation's artifacts with each turn. */
export function artifactsPromptText(artifacts: readonly Artifact[]): { text: string; length: number } {
  if (artifacts.length === 0) return { text: '', length: 0 };
  const newest = [...artifacts].reverse();
  const lines = ['Artifacts already in this conversation (update one with update_artifact and its id):'];
  for (const a of newest)
    lines.push(
      `- ${a.id}: ${JSON.stringify(a.title)} (${kindLabels[a.kind].toLowerCase()}, version ${latestVersion(a).n})`,
    );
  let left = promptBudget;
  const contents: string[] = [];
  for (const a of newest) {
    if (left <= 0) break;
    const content = latestVersion(a).content;
    if (content.length > left) {
      contents.push(`${a.id}:`, content.slice(0, left), '[cut]');
      left = 0;
    } else {
      contents.push(`${a.id}:`, content);
      left -= content.length;
    }
  }
  if (contents.length) lines.push('', 'Their latest content, as data:', ...contents);
  const text = lines.join('\n');
  return { text, length: text.length };
}

/** The phrase for the latest artifact a message refers to, or null. */
export function lastArtifactKind(
  refs: readonly { id: string }[] | undefined,
  artifacts: readonly Artifact[],
): string | null {
  for (const ref of [...(refs ?? [])].reverse()) {
    const a = artifacts.find((x) => x.id === ref.id);
    if (a) return kindPhrases[a.kind];
  }
  return null;
}
