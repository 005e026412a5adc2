// Making a study text from one lecture: the checks, the request, and filing the reply.
import { useCallback, useRef, useState } from 'react';
import { isDesktopApp } from '../bridge';
import { runAssistant, untrustedFence } from '../assistant/agent';
import { isAiOnForUnit, isNoAiMode } from '../assistant/policy';
import { readVaultText, vaultFileExists, writeNote } from '../notes';
import { saveStudySet } from '../revision/sets';
import { generatedFile, writeGeneratedFile, type VaultIo } from './generatedFiles';
import { desktopDocumentReader, prepareClassInputs, type DocumentReader } from './classDocument';
import {
  generationInputBudget,
  generationPrompt,
  kindSpec,
  parseCards,
  whyNot,
  type Card,
  type FittedInputs,
} from './generation';
import type { FileRef, GeneratedKind, GeneratedText, StudySession } from './sessionRecord';
import { joinedTranscript } from './workspaceRules';

export function aiBlockReason(unit: string): string | null {
  if (isNoAiMode()) return 'No-AI mode is on. Turn it off in Settings to use AI.';
  if (!isAiOnForUnit(unit)) return 'AI is turned off for this unit.';
  return null;
}

export interface MakeServices {
  ask(prompt: string): Promise<string>;
  io: VaultIo;
  fileCards(cards: Card[], about: { unit: string; week: number; source: string }): Promise<{ path: string }>;
  blockReason(unit: string): string | null;
  readDocument: DocumentReader;
  budget: number;
  now(): number;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export const desktopMakeServices: MakeServices = {
  async ask(prompt) {
    const r = await runAssistant({ messages: [{ role: 'user', content: prompt }], mode: 'quick' });
    return r.text;
  },
  io: { read: readVaultText, exists: vaultFileExists, write: (path, text) => writeNote(path, text) },
  async fileCards(cards, about) {
    const day = new Date().toISOString().slice(0, 10);
    const set = await saveStudySet(
      {
        path: null,
        unit: about.unit,
        title: `${about.unit} Week ${String(about.week).padStart(2, '0')} lecture cards`,
        summary: '',
        cards,
        questions: [],
        ai: true,
        created: day,
        sources: [about.source],
      },
      day,
    );
    return { path: set.path ?? '' };
  },
  blockReason: aiBlockReason,
  readDocument: desktopDocumentReader,
  budget: generationInputBudget,
  now: Date.now,
};

export interface MakeInput {
  unit: string;
  week: number;
  record: StudySession;
  notes: string;
  transcript: string;
  /** The class document shown beside the notes. */
  document?: FileRef | null;
  /** The page on screen of a document shown beside the notes, with a reader of its text. */
  slide?: { page: number; unit: 'slide' | 'page'; read(): Promise<string> } | null;
  /** The transcripts of the week's recordings, as last read. */
  recorded?: string;
  /** Reads the week's recordings again, right before a making. */
  readRecorded?(): Promise<string>;
  canGenerate: boolean;
  claudeReady: boolean;
  onGenerated(kind: GeneratedKind, g: GeneratedText): void;
  /** Files the session; answers its folder, or null when it could not be made. */
  ensureFolder(): Promise<string | null>;
}

/** The card text kept in the app: front matter, then each card as a bold front and its back. */
function cardsText(head: GeneratedText, cards: Card[]): string {
  const front = head.text.slice(0, head.text.indexOf('\n---\n') + 5);
  return `${front}\n${cards.map((c) => `**${c.front}**\n\n${c.back}`).join('\n\n')}\n`;
}

export function useSessionMake(input: MakeInput, services: MakeServices = desktopMakeServices) {
  const [running, setRunning] = useState<GeneratedKind | null>(null);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(input);
  latest.current = input;

  const why = useCallback(
    (kind: GeneratedKind, recorded?: string) =>
      whyNot({
        kind,
        policyBlock: services.blockReason(input.unit),
        canGenerate: input.canGenerate,
        ready: input.claudeReady,
        slideShown: !!input.slide,
        notes: input.notes,
        transcript: input.transcript,
        recorded: recorded ?? input.recorded ?? '',
        hasDocument: !!input.document,
      }),
    [
      input.unit,
      input.canGenerate,
      input.claudeReady,
      input.notes,
      input.transcript,
      input.document,
      input.slide,
      input.recorded,
      services,
    ],
  );

  const run = useCallback(
    async (kind: GeneratedKind) => {
      const i = latest.current;
      const recorded = i.readRecorded ? await i.readRecorded().catch(() => '') : (i.recorded ?? '');
      const reason = why(kind, recorded);
      if (reason) {
        setError(reason);
        return;
      }
      setError(null);
      setRunning(kind);
      try {
        const spec = kindSpec(kind);
        let notes = i.notes;
        let transcript = joinedTranscript(i.transcript, recorded);
        let cuts: string[] = [];
        let slide: { unit: 'slide' | 'page'; page: number; text: string } | null = null;
        if (kind === 'missed' && i.slide) {
          const text = (await i.slide.read().catch(() => '')).trim();
          if (!text) {
            throw new Error(
              `There is no text Lumora can read on that ${i.slide.unit}, so there is nothing to work from.`,
            );
          }
          slide = { unit: i.slide.unit, page: i.slide.page, text };
        }
        let document: FittedInputs['document'] = null;
        let from: GeneratedText['from'];
        if (spec.fromClass) {
          const prepared = await prepareClassInputs({
            file: i.document ?? null,
            unit: i.slide?.unit ?? 'slide',
            notes,
            transcript,
            maxChars: services.budget,
            read: services.readDocument,
          });
          if (!prepared.ok) throw new Error(prepared.message);
          ({ notes, transcript, cuts, document } = prepared.fitted);
          from = prepared.from;
        }
        const prompt = generationPrompt(
          kind,
          { unit: i.unit, week: i.week, notes, transcript, cuts, document, slide },
          untrustedFence(),
        );
        if (services.blockReason(i.unit)) return;
        const reply = await services.ask(prompt);
        const at = services.now();
        const folder0 = i.record.sessionPath;
        if (kind === 'flashcards') {
          const cards = parseCards(reply);
          if (cards.length === 0) {
            throw new Error(
              'That reply had no cards in it. Try again once your notes have a little more in them.',
            );
          }
          const source = folder0
            ? `${folder0}/notes.md`
            : `${i.unit} Week ${String(i.week).padStart(2, '0')} lecture notes`;
          const head = generatedFile(kind, i.unit, i.week, '', at, folder0 ? `${folder0}/notes.md` : null);
          const text = cardsText(head, cards);
          try {
            const set = await services.fileCards(cards, { unit: i.unit, week: i.week, source });
            i.onGenerated(kind, { file: set.path.split('/').pop() as string, text, at, path: set.path });
          } catch (e) {
            i.onGenerated(kind, {
              file: 'Revise set',
              text,
              at,
              path: null,
              unfiled: `The cards could not be filed in Revise: ${errorText(e)}`,
            });
          }
          return;
        }
        let folder = folder0;
        let unfiled: string | undefined;
        if (!folder) {
          try {
            folder = await i.ensureFolder();
            if (!folder)
              unfiled = 'The session folder could not be made, so this is held in the app for now.';
          } catch (e) {
            unfiled = `The session folder could not be made: ${errorText(e)}`;
          }
        }
        const g = generatedFile(kind, i.unit, i.week, reply, at, folder ? `${folder}/notes.md` : null, from);
        if (folder) {
          try {
            const w = await writeGeneratedFile(services.io, folder, g.file, g.text, new Date(at));
            g.path = w.path;
            if (w.previous) g.previous = w.previous;
          } catch (e) {
            g.path = null;
            unfiled = `It could not be written to your notes folder: ${errorText(e)}`;
          }
        }
        i.onGenerated(kind, unfiled ? { ...g, unfiled } : g);
      } catch (e) {
        setError(errorText(e));
      } finally {
        setRunning(null);
      }
    },
    [why, services],
  );

  return {
    run,
    running,
    error,
    dismissError: () => setError(null),
    why,
    claudeReady: input.claudeReady && isDesktopApp(),
  };
}
