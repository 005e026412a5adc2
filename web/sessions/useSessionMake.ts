// Making a study text from one lecture: the checks, the request, and filing the reply.
import { useCallback, useRef, useState } from 'react';
import { isDesktopApp } from '../bridge';
import { runAssistant, untrustedFence } from '../assistant/agent';
import { isAiOnForUnit, isNoAiMode } from '../assistant/policy';
import { readVaultText, vaultFileExists, writeNote } from '../notes';
import { saveStudySet } from '../revision/sets';
import { generatedFile, writeGeneratedFile, type VaultIo } from './generatedFiles';
import {
  fitClassInputs,
  generationInputBudget,
  generationPrompt,
  kindSpec,
  nothingToWorkFrom,
  parseCards,
  whyNot,
  type Card,
} from './generation';
import type { GeneratedKind, GeneratedText, StudySession } from './sessionRecord';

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
  budget: generationInputBudget,
  now: Date.now,
};

export interface MakeInput {
  unit: string;
  week: number;
  record: StudySession;
  notes: string;
  transcript: string;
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
    (kind: GeneratedKind) =>
      whyNot({
        kind,
        policyBlock: services.blockReason(input.unit),
        canGenerate: input.canGenerate,
        ready: input.claudeReady,
        slideShown: false,
        notes: input.notes,
        transcript: input.transcript,
        recorded: '',
        hasDocument: false,
      }),
    [input.unit, input.canGenerate, input.claudeReady, input.notes, input.transcript, services],
  );

  const run = useCallback(
    async (kind: GeneratedKind) => {
      const i = latest.current;
      const reason = why(kind);
      if (reason) {
        setError(reason);
        return;
      }
      setError(null);
      setRunning(kind);
      try {
        const spec = kindSpec(kind);
        let notes = i.notes;
        let transcript = i.transcript;
        let cuts: string[] = [];
        let from: GeneratedText['from'];
        if (spec.fromClass) {
          if (!notes.trim() && !transcript.trim()) throw new Error(nothingToWorkFrom);
          const fitted = fitClassInputs({ document: null, notes, transcript }, services.budget);
          notes = fitted.notes;
          transcript = fitted.transcript;
          cuts = fitted.cuts;
          const leftOut =
            fitted.dropped.length > 0
              ? `Too long for one request, so these were left out: ${fitted.dropped.join(', ')}.`
              : '';
          from = {
            notes: notes.trim() !== '',
            transcript: transcript.trim() !== '',
            ...(leftOut ? { leftOut } : {}),
          };
        }
        const prompt = generationPrompt(
          kind,
          { unit: i.unit, week: i.week, notes, transcript, cuts },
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
