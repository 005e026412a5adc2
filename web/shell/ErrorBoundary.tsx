import { Component, useState, type ErrorInfo, type ReactNode } from 'react';
import { Button } from '../ui/button';
import { AlertRow } from '../ui/feedback';
import { crashSlug, detailsMessage, errorReason } from '../lib/errorText';
import type { HelpSlots } from './contracts/help';
import { downloadPage, downloadPageText, supportAddress, supportMailto } from '../lib/product';
import { useSlots } from './registry';
import { words } from '../platform/words';

type SupportDetails = Pick<HelpSlots, 'helpDetails' | 'supportContextLine'>;

/** The text "Copy the details" puts on the clipboard: the support line, then the message. */
export async function errorDetailsText(
  where: string,
  message: string,
  help: SupportDetails = {},
): Promise<string> {
  const details = help.helpDetails ? await help.helpDetails().catch(() => null) : null;
  const line = help.supportContextLine ? help.supportContextLine(details, where) : where;
  const text = detailsMessage(message);
  return text ? `${line}\n${text}` : line;
}

/** Copies the details of a failure; false when the clipboard refuses. */
export async function copyErrorDetails(
  where: string,
  message: string,
  help: SupportDetails = {},
): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(await errorDetailsText(where, message, help));
    return true;
  } catch {
    return false;
  }
}

/** What to do when a failure keeps coming back: reinstall, or write to us with the details. */
export function ErrorHelp({ where, message }: { where: string; message: string }) {
  const help = useSlots();
  const [copied, setCopied] = useState<'idle' | 'copied' | 'failed'>('idle');
  return (
    <div
      data-error-help=""
      className="mt-3 flex flex-col gap-1.5 border-t border-line pt-3 text-sm text-ink-2"
    >
      <div className="type-label text-ink">If it keeps happening</div>
      <p>
        {words.reinstall}{' '}
        <a href={downloadPage} target="_blank" rel="noreferrer" className="text-link hover:underline">
          {downloadPageText}
        </a>
        . Your keys, notes and settings stay on {words.thisComputer}.
      </p>
      <p className="flex flex-wrap items-center gap-x-2 gap-y-1">
        <span>
          Still stuck? Email Torvin at{' '}
          <a href={supportMailto} className="text-link hover:underline">
            {supportAddress}
          </a>
        </span>
        <Button
          variant="ghost"
          size="sm"
          onClick={async () =>
            setCopied((await copyErrorDetails(where, message, help)) ? 'copied' : 'failed')
          }
        >
          {copied === 'copied' ? 'Copied' : copied === 'failed' ? "Couldn't copy" : 'Copy the details'}
        </Button>
      </p>
    </div>
  );
}

export interface ErrorBoundaryProps {
  label: string;
  className?: string;
  children?: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
  attempts: number;
}

/**
 * Catches what its content throws while rendering and shows "<label> could not be shown" in its
 * place, so one failing page leaves the rest of the window working.
 */
export class ErrorBoundary extends Component<ErrorBoundaryProps, State> {
  state: State = { error: null, failed: false, attempts: 0 };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error ?? new Error(''), failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error(`[Lumora] ${this.props.label} threw during render`, error, info.componentStack);
  }

  private retry = () => {
    this.setState((s) => ({ error: null, failed: false, attempts: s.attempts + 1 }));
  };

  render() {
    const { label, className, children } = this.props;
    const { failed, error, attempts } = this.state;
    if (!failed) return <Keyed key={attempts}>{children}</Keyed>;
    const reason = errorReason(error);
    const again = attempts > 0;
    return (
      <AlertRow
        className={className}
        title={`${label} could not be shown`}
        action={
          <Button variant="outline" size="sm" onClick={again ? () => window.location.reload() : this.retry}>
            {again ? 'Reload' : 'Try again'}
          </Button>
        }
      >
        {reason}
        {again
          ? ' It failed again after a retry, so reload the app.'
          : ' The rest of the app is still working.'}
        <ErrorHelp where={`crash:${crashSlug(label)}`} message={reason} />
      </AlertRow>
    );
  }
}

function Keyed({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
