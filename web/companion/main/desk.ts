// The reference desk's work for the surfaces: keeping a page, the reference sheet, and asking
// Vessa for the fields a citation still lacks.
import { VaultError } from '../../notes/errors';
import {
  applyFilledFields,
  fillReferencesPrompt,
  missingReferenceFields,
  newReference,
  referencesNote,
  referencesNotePath,
  referencesOfUnit,
  referenceStyleLabels,
  type Reference,
  type ReferencePage,
  type ReferenceStyle,
  type ReferenceTarget,
} from '../../study/materials/references';
import { aiBlockText } from '../../assistant/policy';
import { refsCopy, type SaidLine } from '../bridge';
import { stableKey } from '../agenda';

/** What the desk's work reads and changes of the controller. */
export interface DeskWork {
  refs: readonly Reference[];
  setRefs(refs: Reference[]): void;
  target: ReferenceTarget;
  style: ReferenceStyle;
  /** Whether a notes folder is set. */
  vault: boolean;
  setBusy(busy: boolean): void;
  say(line: SaidLine): void;
  deps: {
    writeNote(path: string, text: string): Promise<{ path: string }>;
    runQuick(prompt: string): Promise<string>;
    clock(): number;
  };
}

const message = (e: unknown) => (e instanceof Error ? e.message : typeof e === 'string' ? e : '');

/** Keeps a page the link reader gave, under the unit being worked on. */
export function addReference(desk: DeskWork, page: unknown) {
  const p = page as { url?: unknown } | null;
  if (!p || typeof p.url !== 'string' || !p.url.trim()) return;
  const reference = newReference(p as ReferencePage, desk.target, desk.deps.clock());
  desk.setRefs([...desk.refs, reference]);
  desk.say({
    text: reference.title
      ? `Kept: ${reference.title}`
      : 'Kept. That page gave no title, so the sheet will mark it.',
  });
}

/** Writes the unit's references note and copies the same text. */
export async function writeSheet(desk: DeskWork) {
  const unit = desk.target.unit;
  const own = referencesOfUnit([...desk.refs], unit);
  if (own.length === 0) {
    desk.say({ text: 'Nothing to put on a sheet yet.' });
    return;
  }
  desk.setBusy(true);
  const label = referenceStyleLabels[desk.style];
  const text = referencesNote(unit, own, desk.style, new Date(desk.deps.clock()));
  let written: string | null = null;
  let writeError: string | null = null;
  if (desk.vault) {
    try {
      written = (await desk.deps.writeNote(referencesNotePath(unit), text)).path;
    } catch (e) {
      writeError =
        e instanceof VaultError && e.message
          ? e.message
          : 'That sheet could not be written to your notes folder';
    }
  }
  const copied = await refsCopy(text);
  desk.setBusy(false);
  if (written && copied) desk.say({ text: `${label} sheet written to ${written} and copied.` });
  else if (written) desk.say({ text: `${label} sheet written to ${written}.` });
  else if (copied) desk.say({ text: `Copied. ${writeError ?? 'No notes folder, so nothing was written.'}` });
  else desk.say({ text: writeError ?? 'That sheet could not be written or copied', bad: true });
}

/** Asks Vessa once for the fields the unit's references lack, and keeps only what she found. */
export async function fillMissing(desk: DeskWork) {
  const unit = desk.target.unit;
  const refusal = aiBlockText(unit);
  if (refusal) {
    desk.say({ text: refusal, bad: true });
    return;
  }
  const own = referencesOfUnit([...desk.refs], unit);
  const lacking = own.filter((r) => missingReferenceFields(r).length > 0);
  if (lacking.length === 0) {
    desk.say({ text: 'Nothing is missing.' });
    return;
  }
  desk.setBusy(true);
  try {
    const reply = await desk.deps.runQuick(fillReferencesPrompt(lacking));
    const merged = applyFilledFields(own, reply);
    const changed = merged.filter((r, k) => stableKey(r) !== stableKey(own[k])).length;
    if (changed === 0) {
      desk.say({ text: 'Vessa could not find those without guessing, so nothing changed.' });
    } else {
      desk.setRefs([...desk.refs.filter((r) => r.unit !== unit), ...merged]);
      desk.say({ text: `Vessa filled ${changed} of them. Every field it wrote is marked.` });
    }
  } catch (e) {
    desk.say({ text: message(e) || 'Vessa could not answer', bad: true });
  } finally {
    desk.setBusy(false);
  }
}
