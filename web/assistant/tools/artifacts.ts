// The artifact tools: the call is checked against the conversation's artifacts as the turn holds
// them, and the chat applies the change to its own copy when the loop reports it.
import type { ArtifactRef } from '../agent/request';
import { ToolCallError, type AgentTool, type ToolContext } from '../agent/tools';
import {
  ArtifactError,
  artifactCall,
  artifactKinds,
  artifactToolResult,
  isArtifactKind,
  maxVersions,
  type Artifact,
} from '../artifacts/model';
import { objectSchema } from './schema';

// What the turn knows of each artifact is enough for the checks: its kind and how many versions.
const asArtifacts = (refs: readonly ArtifactRef[]): Artifact[] =>
  refs.map((r) => ({
    id: r.id,
    kind: isArtifactKind(r.kind) ? r.kind : 'document',
    title: r.title,
    language: null,
    versions: Array.from({ length: Math.min(Math.max(r.version, 0), maxVersions) }, (_, i) => ({
      n: r.version - i,
      content: '',
      at: '',
      turn: 0,
    })).reverse(),
  }));

async function runArtifact(name: string, input: Record<string, unknown>, context: ToolContext) {
  const refs = context.artifacts ?? [];
  let change;
  try {
    change = artifactCall(name, input, asArtifacts(refs));
  } catch (e) {
    if (e instanceof ArtifactError) throw new ToolCallError(e.message);
    throw e;
  }
  const version = change.op === 'create' ? 1 : (refs.find((r) => r.id === change.id)?.version ?? 0) + 1;
  return {
    content: artifactToolResult(change, version),
    summary: change.op === 'create' ? `made ${change.id}` : `updated ${change.id} to version ${version}`,
    artifact: {
      op: change.op,
      id: change.id,
      version,
      ...(change.op === 'create'
        ? { kind: change.kind, title: change.title }
        : change.title
          ? { title: change.title }
          : {}),
      change,
    },
  };
}

export const createArtifactDescription = [
  'Make a piece of work the student will keep, reuse or study from, shown in a panel beside the chat: a document, a table, code, a flashcard deck, a quiz, a study plan, a chart, a diagram or a static page.',
  "It writes nothing to the notes folder: saving it, adding cards to Revise or blocks to the calendar are the student's own presses.",
  'Use it for anything longer than a few paragraphs or with a shape, and answer in the chat otherwise, saying in one line what you made.',
  'Write notes the student asks for as a document artifact and tell them to press Save; never say it is saved, and keep links to app pages out of a document.',
  'Content by kind. document: Markdown with short headings and bullets for notes. table: a Markdown table with a header row. code: the code alone, with language.',
  "flashcards: 'Q: question' on one line and 'A: answer' on the next, a blank line between cards, at most 40.",
  'quiz: JSON {"questions":[{"q":"...","options":["...","..."],"answer":0,"why":"..."}]} with answer the index of the right option.',
  'study_plan: JSON {"blocks":[{"date":"YYYY-MM-DD","start":"HH:MM","end":"HH:MM","unit":"ABCD1234","title":"...","why":"..."}]} in Sydney time.',
  'chart: JSON data only, never SVG or HTML, with type bar, line or scatter, title, x label, y label and unit, and series of named points: bar compares categories, line shows change along an ordered x, scatter plots numeric x against y; at most 4 series of 60 points, y always a number.',
  'diagram: JSON data only with title, direction down or right, nodes with id, label and note, and edges from and to node ids with a label; at most 24 nodes and 40 edges, short labels, one idea per node, direction down unless it is a short chain of four boxes or fewer, because the panel is narrow.',
  'page: one self-contained HTML document with inline CSS only, because scripts, forms, links out and anything loaded from the internet are removed; it may hold a static inline SVG illustration when neither a chart nor a diagram fits.',
  'Never put an assessment answer in an artifact where the assessment does not allow AI.',
].join(' ');

export function artifactTools(): AgentTool[] {
  return [
    {
      name: 'create_artifact',
      group: 'artifact',
      description: createArtifactDescription,
      input_schema: objectSchema(
        {
          kind: { type: 'string', enum: [...artifactKinds] },
          title: { type: 'string', description: 'A short title, a few words.' },
          content: { type: 'string', description: 'The whole artifact, in the format its kind asks for.' },
          language: { type: 'string', description: 'For code: the language, e.g. python or r.' },
        },
        ['kind', 'title', 'content'],
      ),
      run: (input, context) => runArtifact('create_artifact', input, context),
    },
    {
      name: 'update_artifact',
      group: 'artifact',
      description:
        'Make a new version of an artifact you made earlier in this conversation, by its id (a1, a2, from the list you are given). Give the whole new content in the same format as its kind; the earlier versions are kept and the student can switch back. It writes nothing to their notes folder.',
      input_schema: objectSchema(
        {
          id: { type: 'string', description: "The artifact's id, e.g. a1." },
          content: { type: 'string', description: 'The whole new content.' },
          title: { type: 'string', description: 'A new title, only if it should change.' },
        },
        ['id', 'content'],
      ),
      run: (input, context) => runArtifact('update_artifact', input, context),
    },
  ];
}
