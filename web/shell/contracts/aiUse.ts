// What the AI-use policy and its log lend: the rule the student set for an assessment, each use of
// AI logged for it, and the acknowledgement written from that log. Without them an assessment
// shows the rule it came with and no log or statement.
import type { AiRule } from '../../ui/status';

export interface AiUseEntry {
  /** ISO time. */
  when: string;
  model: string;
  purpose: string;
  excerpt?: string;
  provider?: string;
}

/** Where an assessment's log lives: its workspace folder, else the app's own folder. */
export interface AiUseTarget {
  id: string;
  name: string;
  unit: string;
  workspaceDir: string | null;
}

export interface AiStatementFile {
  /** The file's path relative to the notes folder. */
  path: string;
  how: 'written' | 'updated' | 'beside';
}

export interface AiUseSlots {
  /** The rule of an assessment now (not a hook): the policy's entry, else its own code. */
  aiRuleOf?: (assessment: { id: string; ai: string }) => AiRule;
  /** The live rule of an assessment: the policy's entry, else its own code. */
  useAiRuleOf?: (assessment: { id: string; ai: string }) => AiRule;
  /** Stores the student's rule; false when the policy does not hold it afterwards. */
  setAiRule?: (assessmentId: string, rule: AiRule) => boolean;
  readAiUseLog?: (target: AiUseTarget) => Promise<readonly AiUseEntry[]>;
  aiStatementText?: (
    assessment: { name: string; unit: string },
    entries: readonly AiUseEntry[],
    appendix: boolean,
  ) => string;
  /** Writes the statement beside the work; null when nothing was written. */
  writeAiStatement?: (
    workspaceDir: string,
    assessment: { name: string; unit: string },
    entries: readonly AiUseEntry[],
  ) => Promise<AiStatementFile | null>;
}
