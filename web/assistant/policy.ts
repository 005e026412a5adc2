// The student's limits on AI: No-AI mode and the units with AI off, kept in local storage and
// followed by every window, so a change in one shows in all at once.

import { createStore, followStorageKey, useStore } from '../lib/store';
import { normaliseAiRule, type AiRule } from '../ui/status';

export { normaliseAiRule };

export const aiPolicyKey = 'lumora-ai-policy';

export interface AiRuleEntry {
  rule: Exclude<AiRule, 'unknown'>;
  /** A rule read from a unit outline never replaces one the student set. */
  source: 'outline' | 'student';
  /** ISO time, or empty. */
  at: string;
}

export interface AiPolicy {
  noAi: boolean;
  /** Unit codes with AI off, trimmed, in capitals, sorted. */
  unitsOff: string[];
  /** Per assessment id. */
  rules: Record<string, AiRuleEntry>;
}

const empty: AiPolicy = { noAi: false, unitsOff: [], rules: {} };

/** Each rule as the student reads it on an assessment's details. */
export const aiRuleLabels: Record<AiRule, string> = {
  'not-allowed': 'AI is not allowed',
  limited: "Limited AI use, on the outline's terms",
  'allowed-acknowledge': 'AI is allowed if you acknowledge it',
  allowed: 'AI is allowed',
  unknown: 'Not set yet, check the unit outline',
};

function parseRules(raw: unknown): Record<string, AiRuleEntry> {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const out: Record<string, AiRuleEntry> = {};
  for (const [id, v] of Object.entries(raw as Record<string, unknown>)) {
    if (!id || !v || typeof v !== 'object') continue;
    const e = v as { rule?: unknown; source?: unknown; at?: unknown };
    const rule = normaliseAiRule(e.rule);
    if (rule === 'unknown') continue;
    const at = typeof e.at === 'string' && !Number.isNaN(Date.parse(e.at)) ? e.at : '';
    out[id] = { rule, source: e.source === 'outline' ? 'outline' : 'student', at };
  }
  return out;
}

const cleanCode = (code: string) => code.trim().toUpperCase();

function parse(text: string | null): AiPolicy {
  if (!text) return empty;
  try {
    const raw = JSON.parse(text) as { noAi?: unknown; unitsOff?: unknown; rules?: unknown };
    if (!raw || typeof raw !== 'object') return empty;
    const codes = Array.isArray(raw.unitsOff)
      ? raw.unitsOff
          .filter((c): c is string => typeof c === 'string')
          .map(cleanCode)
          .filter(Boolean)
      : [];
    return { noAi: raw.noAi === true, unitsOff: [...new Set(codes)].sort(), rules: parseRules(raw.rules) };
  } catch {
    return empty;
  }
}

function read(): AiPolicy {
  try {
    return parse(localStorage.getItem(aiPolicyKey));
  } catch {
    return empty;
  }
}

// Another window's change reaches this one through the storage event.
const policy = createStore(read, {
  follow: () => followStorageKey(aiPolicyKey, () => policy.set(read())),
});

const current = policy.get;

function write(next: AiPolicy): void {
  try {
    localStorage.setItem(aiPolicyKey, JSON.stringify({ v: 1, ...next }));
  } catch {
    // The page keeps the change for this load.
  }
  policy.set(next);
}

export function useAiPolicy(): AiPolicy {
  return useStore(policy);
}

export function isNoAiMode(): boolean {
  return current().noAi;
}

export function setNoAiMode(on: boolean): void {
  if (current().noAi === on) return;
  write({ ...current(), noAi: on });
}

export function isAiOnForUnit(code: string): boolean {
  return !current().unitsOff.includes(cleanCode(code));
}

export function setAiForUnit(code: string, on: boolean): void {
  const c = cleanCode(code);
  if (!c || isAiOnForUnit(c) === on) return;
  const off = on ? current().unitsOff.filter((x) => x !== c) : [...current().unitsOff, c].sort();
  write({ ...current(), unitsOff: off });
}

/** The policy's rule for the assessment, else the one it came with, else unknown. */
export function aiRuleOf(assessment: { id: string; ai?: string } | null | undefined): AiRule {
  if (!assessment) return 'unknown';
  return current().rules[assessment.id]?.rule ?? normaliseAiRule(assessment.ai);
}

export function useAiRuleOf(assessment: { id: string; ai?: string } | null | undefined): AiRule {
  useAiPolicy();
  return aiRuleOf(assessment);
}

/** Whether the policy holds what was asked afterwards. */
export function setAiRule(id: string, rule: AiRule, source: 'outline' | 'student' = 'student'): boolean {
  if (!id) return false;
  const rules = current().rules;
  const had = rules[id];
  if (source === 'outline' && had?.source === 'student') return false;
  if (rule === 'unknown') {
    if (had) {
      const { [id]: _gone, ...rest } = rules;
      write({ ...current(), rules: rest });
    }
    return true;
  }
  if (had && had.rule === rule && had.source === source) return true;
  write({ ...current(), rules: { ...rules, [id]: { rule, source, at: new Date().toISOString() } } });
  return true;
}

export type AiBlockReason = 'no-ai-mode' | 'unit-off' | 'not-allowed';

export const aiBlockedTexts: Record<AiBlockReason, string> = {
  'no-ai-mode': 'No-AI mode is on. Turn it off in Settings to use AI.',
  'unit-off': 'AI is turned off for this unit.',
  'not-allowed': 'This assessment does not allow AI.',
};

/** Why AI may not be used here, or null: No-AI mode, then the unit, then the assessment's rule. */
export function aiBlockReason(
  unit?: string | null,
  assessmentId?: string | null,
  rule?: AiRule | null,
): AiBlockReason | null {
  const p = current();
  if (p.noAi) return 'no-ai-mode';
  const code = cleanCode(unit ?? '');
  if (code && p.unitsOff.includes(code)) return 'unit-off';
  const r = rule ?? (assessmentId ? p.rules[assessmentId]?.rule : undefined);
  return r === 'not-allowed' ? 'not-allowed' : null;
}

export function aiAllowedFor(
  unit?: string | null,
  assessmentId?: string | null,
  rule?: AiRule | null,
): boolean {
  return aiBlockReason(unit, assessmentId, rule) === null;
}

/** Every AI feature awaits this right before it sends anything. */
export async function mayUseAiFor(unit?: string | null, assessmentId?: string | null): Promise<boolean> {
  return aiAllowedFor(unit, assessmentId);
}

/** The sentence a blocked feature shows, or null when AI may be used. */
export function aiBlockText(unit?: string | null, assessmentId?: string | null, rule?: AiRule | null) {
  const reason = aiBlockReason(unit, assessmentId, rule);
  return reason ? aiBlockedTexts[reason] : null;
}

export function useAiBlockReason(
  unit?: string | null,
  assessmentId?: string | null,
  rule?: AiRule | null,
): AiBlockReason | null {
  useAiPolicy();
  return aiBlockReason(unit, assessmentId, rule);
}

export function useAiAllowedFor(unit?: string | null, assessmentId?: string | null, rule?: AiRule | null) {
  return useAiBlockReason(unit, assessmentId, rule) === null;
}

/** For tests: read the store again. */
export function reloadAiPolicy(): void {
  policy.reset();
}
