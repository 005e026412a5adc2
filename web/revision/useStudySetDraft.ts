// The draft's lifecycle for a panel: generating, the keep-flags, saving and discarding. A new
// reply with cards replaces the draft; other failures leave an earlier draft in place.
import { useCallback, useRef, useState } from 'react';
import { useZazOptional } from '../study/data/ZazProvider';
import { aiRuleLinesOf } from './aiGate';
import { generateStudySetDraft, saveStudySetDraft } from './practiceRun';
import type { DraftRequest } from './studySetDraft';
import type { StudySet } from './studySet';

const noAssessments: readonly never[] = [];

export function useStudySetDraft(onSaved?: (set: StudySet) => void) {
  const [draft, setDraft] = useState<StudySet | null>(null);
  const [keep, setKeep] = useState<boolean[]>([]);
  const [generating, setGenerating] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const assessments = useZazOptional()?.assessments ?? noAssessments;
  const latest = useRef(0);

  const generate = useCallback(
    async (request: DraftRequest) => {
      const run = ++latest.current;
      setError(null);
      setGenerating(true);
      try {
        const made = await generateStudySetDraft(request, { rules: aiRuleLinesOf(assessments) });
        if (run !== latest.current) return;
        if ('ok' in made) {
          setDraft(made.ok);
          setKeep(made.ok.cards.map(() => true));
        } else if ('message' in made) {
          setError(made.message);
          // A reply without cards drops the earlier draft; other failures keep it.
          if (made.empty) {
            setDraft(null);
            setKeep([]);
          }
        }
      } finally {
        if (run === latest.current) setGenerating(false);
      }
    },
    [assessments],
  );

  const toggle = useCallback((index: number) => setKeep((k) => k.map((v, i) => (i === index ? !v : v))), []);

  const save = useCallback(async (): Promise<StudySet | null> => {
    if (!draft) return null;
    if (!keep.some(Boolean)) {
      setError('Keep at least one card, or discard the draft.');
      return null;
    }
    setError(null);
    setSaving(true);
    try {
      const saved = await saveStudySetDraft(draft, keep);
      setDraft(null);
      setKeep([]);
      onSaved?.(saved);
      return saved;
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : String(e));
      return null;
    } finally {
      setSaving(false);
    }
  }, [draft, keep, onSaved]);

  const discard = useCallback(() => {
    latest.current += 1;
    setDraft(null);
    setKeep([]);
    setError(null);
    setGenerating(false);
  }, []);

  return { draft, keep, generating, saving, error, generate, toggle, save, discard };
}
