// A study set from the texts just imported: the assistant writes the cards and the set is filed
// at once, its cards waiting on the Revise page for the student to approve.
import { useState } from 'react';
import { useAiPolicy } from '../../assistant/policy';
import { BusyButton } from '../../ui';
import { aiBlockedTexts, useAiBlockReason, useAiReady } from '../../revision/aiGate';
import { generateStudySetDraft, type AskDeps } from '../../revision/practiceRun';
import { dayOf } from '../../revision/schedule';
import { saveStudySet } from '../../revision/sets';
import { isAiSetupError, singleUnitOf } from '../../revision/studySetDraft';

export interface ImportedText {
  name: string;
  text: string;
  unit: string | null;
}

/** At most this many imported texts go into one set. */
export const importedSetLimit = 12;

export const importedSetTitle = (unit: string | null) => (unit ? `${unit} imported notes` : 'Imported notes');

export type ImportedSetOutcome =
  { ok: { path: string } } | { message: string; detail?: string } | { stopped: true };

const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

/** Writes the cards from the texts and files the set; a failure comes back as the sentence to show. */
export async function fileImportedStudySet(
  texts: readonly ImportedText[],
  deps: AskDeps & { now?: Date } = {},
): Promise<ImportedSetOutcome> {
  const unit = singleUnitOf(texts);
  const now = deps.now ?? new Date();
  const made = await generateStudySetDraft(
    {
      unit,
      title: importedSetTitle(unit),
      material: texts.slice(0, importedSetLimit).map((t) => ({ name: t.name, text: t.text })),
    },
    deps,
  );
  if ('stopped' in made) return made;
  if ('message' in made)
    return isAiSetupError(made.message)
      ? { message: 'Vessa is not set up yet', detail: made.message }
      : { message: 'That did not generate', detail: made.message };
  try {
    const saved = await saveStudySet(made.ok, dayOf(now));
    return { ok: { path: saved.path! } };
  } catch (e) {
    return { message: `That did not save. ${messageOf(e)}` };
  }
}

export function ImportStudySet({ texts }: { texts: readonly ImportedText[] }) {
  const policy = useAiPolicy();
  const shown = texts.slice(0, importedSetLimit);
  const unit = singleUnitOf(shown);
  const block = useAiBlockReason(unit);
  const ai = useAiReady();
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<ImportedSetOutcome | null>(null);
  if (policy.noAi || shown.length === 0) return null;

  const noKey = ai.ready && !ai.key;
  const n = shown.length;
  const line = block
    ? aiBlockedTexts[block]
    : noKey
      ? 'Add your Claude API key in Settings to use this.'
      : `${n} ${n === 1 ? 'file' : 'files'}, cards for you to approve into ${unit ? `${unit}/` : ''}Revise`;

  const make = async () => {
    setBusy(true);
    setResult(null);
    try {
      setResult(await fileImportedStudySet(shown));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-1" data-slot="import-study-set">
      <div className="flex flex-wrap items-center gap-2">
        <BusyButton
          variant="outline"
          size="sm"
          busy={busy}
          busyLabel="Generating"
          disabled={block !== null || !ai.key || !ai.desktop}
          onClick={() => void make()}
        >
          Make a study set from these
        </BusyButton>
        <span className="text-ink-2">{line}</span>
      </div>
      {result && 'ok' in result ? <p role="status">{`Filed at ${result.ok.path}`}</p> : null}
      {result && 'message' in result ? (
        <p className="text-warn" role="alert" title={result.detail}>
          {result.message}
        </p>
      ) : null}
    </div>
  );
}
