// Labels and tones shared by the status displays.

export type ConnectionTone = 'off' | 'attention' | 'connected';

export function connectionTone({
  configured,
  failing,
}: {
  configured: boolean;
  failing?: boolean;
}): ConnectionTone {
  if (!configured) return 'off';
  return failing ? 'attention' : 'connected';
}

export const connectionLabels: Record<ConnectionTone, string> = {
  connected: 'Connected',
  attention: 'Needs attention',
  off: 'Not connected',
};

/** The status of a saved key or token whose last check never reached a verdict. */
export const savedNotChecked = 'Saved, not checked yet';

export const connectionToneClass: Record<ConnectionTone, string> = {
  connected: 'text-good',
  attention: 'text-warn',
  off: 'text-ink-3',
};

export type AssessmentStatus = 'todo' | 'doing' | 'submitted' | 'marked';

export const statusLabels: Record<AssessmentStatus, string> = {
  todo: 'Not started',
  doing: 'In progress',
  submitted: 'Submitted',
  marked: 'Marked',
};

export const statusOrder: readonly AssessmentStatus[] = ['todo', 'doing', 'submitted', 'marked'];

export type AiRule = 'not-allowed' | 'limited' | 'allowed-acknowledge' | 'allowed' | 'unknown';

/** A rule from its stored value; the older short codes map to the rules they stood for. */
export function normaliseAiRule(value: unknown): AiRule {
  switch (value) {
    case 'no':
    case 'not-allowed':
      return 'not-allowed';
    case 'limited':
      return 'limited';
    case 'ok':
    case 'allowed-acknowledge':
      return 'allowed-acknowledge';
    case 'allowed':
      return 'allowed';
    default:
      return 'unknown';
  }
}
