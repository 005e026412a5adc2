// The AI-use gate of the tools: material of a unit or assessment where AI may not be used is
// withheld from the model, and the model is told to say so rather than guess.
import { CanvasError } from '../../platform/canvasClient';
import { unitCodeOfPath } from '../../shell/paths';
import type { AiRule } from '../../ui/status';
import { readFrontmatter, unitsValue } from '../memory/frontmatter';
import { aiBlockedTexts, aiBlockText } from '../policy';

export type GateSubject =
  | "That unit's assessments"
  | 'That assessment'
  | "That unit's announcements"
  | "That unit's modules"
  | 'That note'
  | 'That file';

export function gateText(blocked: string, subject: GateSubject): string {
  return `${blocked} ${subject} is not available to the assistant. Tell the student it is off, and do not guess at what is in it.`;
}

/** Throws the gate's sentence when AI may not be used for the unit, assessment or rule. */
export function checkGate(
  subject: GateSubject,
  unit?: string | null,
  assessmentId?: string | null,
  rule?: AiRule | null,
): void {
  const blocked = aiBlockText(unit, assessmentId, rule);
  if (blocked) throw new CanvasError(gateText(blocked, subject));
}

/**
 * A note's units: the unit whose folder it sits in and, for chats and memory notes, the units its
 * front matter lists. Null for a chat or memory note whose text is unknown, which is withheld.
 */
export function unitsOfNote(path: string, text: string | null | undefined): string[] | null {
  const units: string[] = [];
  const folder = unitCodeOfPath(path);
  if (folder) units.push(folder);
  if (/^(Memory|Chats)\//.test(path)) {
    if (typeof text !== 'string') return null;
    for (const u of unitsValue(readFrontmatter(text).raw.get('units'))) if (!units.includes(u)) units.push(u);
  }
  return units;
}

/** Which block sentence withholds a note, or null when the assistant may read it. */
export function noteBlockText(path: string, text: string | null | undefined): string | null {
  const units = unitsOfNote(path, text);
  if (units === null) return aiBlockText() ?? aiBlockedTexts['unit-off'];
  if (units.length === 0) return aiBlockText();
  for (const u of units) {
    const blocked = aiBlockText(u);
    if (blocked) return blocked;
  }
  return null;
}
