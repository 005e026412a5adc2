import { useEffect, useId, useRef, useState } from 'react';
import { CircleHelp } from 'lucide-react';
import { Button } from '../ui';
import { SheetDialog } from '../ui/sheetDialog';
import {
  codePoints,
  helpDetails,
  helpMessageLimit,
  helpSend,
  helpSendProblem,
  supportAddress,
  supportContextLine,
  supportMailto,
  type HelpCode,
  type HelpDetails,
} from './help';
import { holdsModKey } from '../platform/keys';

export type HelpSending =
  { state: 'writing' } | { state: 'sending' } | { state: 'sent' } | { state: 'failed'; code: HelpCode };

export interface HelpContext {
  where: string;
}

export interface HelpMessageDialogProps {
  open: boolean;
  onClose: () => void;
  context: HelpContext;
  /** The form's text and state, kept by the link so they outlive one opening. */
  form?: HelpForm;
}

export interface HelpForm {
  message: string;
  setMessage: (text: string) => void;
  include: boolean;
  setInclude: (on: boolean) => void;
  sending: HelpSending;
  setSending: (next: HelpSending) => void;
}

export function useHelpForm(): HelpForm {
  const [message, setMessage] = useState('');
  const [include, setInclude] = useState(true);
  const [sending, setSending] = useState<HelpSending>({ state: 'writing' });
  return { message, setMessage, include, setInclude, sending, setSending };
}

export function HelpMessageDialog({ open, onClose, context, form: given }: HelpMessageDialogProps) {
  const own = useHelpForm();
  const form = given ?? own;
  const { message, include, sending } = form;
  const [details, setDetails] = useState<HelpDetails | null>(null);
  // The latest state for a second press that lands before React renders again.
  const stateRef = useRef(sending.state);
  stateRef.current = sending.state;
  const areaId = useId();
  const noteId = useId();

  useEffect(() => {
    if (!open) return;
    let live = true;
    setDetails(null);
    void helpDetails().then((d) => {
      if (live) setDetails(d);
    });
    return () => {
      live = false;
    };
  }, [open]);

  const close = () => {
    if (stateRef.current === 'sent') {
      form.setMessage('');
      form.setSending({ state: 'writing' });
    }
    onClose();
  };

  const submit = () => {
    if (stateRef.current === 'sending') return;
    if (stateRef.current === 'sent') return close();
    stateRef.current = 'sending';
    form.setSending({ state: 'sending' });
    void helpSend({ message, includeDetails: include, context }).then((result) => {
      form.setSending(result.ok ? { state: 'sent' } : { state: 'failed', code: result.code });
    });
  };

  const sent = sending.state === 'sent';
  const left = helpMessageLimit - codePoints(message);
  const invalid = sending.state === 'failed' && sending.code === 'bad_request';
  const problem = sending.state === 'failed' ? helpSendProblem(sending.code, message) : null;

  return (
    <SheetDialog
      open={open}
      onOpenChange={(next) => {
        if (!next) close();
      }}
      title={sent ? 'Message sent' : 'Need a hand?'}
      description={sent ? undefined : 'Write to the Lumora team.'}
      submitLabel={sent ? 'Done' : sending.state === 'sending' ? 'Sending' : 'Send'}
      disabled={sending.state === 'sending'}
      onSubmit={submit}
    >
      {sent ? (
        <p role="status" className="text-md text-ink-2">
          Sent.
        </p>
      ) : (
        <>
          <div className="flex flex-col gap-2">
            <label htmlFor={areaId} className="text-sm font-medium text-ink-2">
              Your message
            </label>
            <textarea
              id={areaId}
              name="help-message"
              rows={6}
              maxLength={helpMessageLimit}
              value={message}
              aria-invalid={invalid || undefined}
              disabled={sending.state === 'sending'}
              placeholder="What were you trying to do, and what happened?"
              onChange={(event) => {
                form.setMessage(event.target.value);
                if (sending.state === 'failed') form.setSending({ state: 'writing' });
              }}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && holdsModKey(event)) {
                  event.preventDefault();
                  submit();
                }
              }}
              className="min-h-[140px] w-full resize-y rounded-xl border border-line-control bg-surface px-3 py-2.5 text-md leading-normal text-ink-1 placeholder:text-ink-3 focus-visible:outline-2 focus-visible:outline-focus-ring aria-invalid:border-warning disabled:bg-hover disabled:text-ink-3"
            />
            {left < 500 ? (
              <p className="text-sm text-ink-3 tabular-nums">{`${left} characters left`}</p>
            ) : null}
          </div>
          <div className="flex flex-col gap-1">
            <label className="flex items-center gap-2.5 text-md text-ink-1">
              <input
                type="checkbox"
                name="help-include-details"
                checked={include}
                aria-describedby={noteId}
                onChange={(event) => form.setInclude(event.target.checked)}
                className="size-4 accent-ink-1"
              />
              Include app version and where I am
            </label>
            <p id={noteId} className="pl-[26px] text-sm text-ink-3">
              {include ? (
                <>
                  {'Adds: '}
                  <span className="font-mono text-xs text-ink-2">
                    {supportContextLine(details, context.where)}
                  </span>
                </>
              ) : (
                'Only your message is sent, nothing else.'
              )}
            </p>
          </div>
          {problem && sending.state === 'failed' ? (
            <p role="alert" className="text-sm text-ink-2">
              <span className="font-semibold text-warning">{problem.title}</span> {problem.body}
              {sending.code !== 'offline' && sending.code !== 'bad_request' ? (
                <>
                  {' '}
                  <a href={supportMailto} className="text-link underline-offset-2 hover:underline">
                    {`Email ${supportAddress}`}
                  </a>
                </>
              ) : null}
            </p>
          ) : null}
        </>
      )}
    </SheetDialog>
  );
}

export interface HelpLinkProps {
  context: HelpContext;
  variant?: 'link' | 'button';
}

export function HelpLink({ context, variant = 'link' }: HelpLinkProps) {
  const [open, setOpen] = useState(false);
  const form = useHelpForm();
  return (
    <>
      {variant === 'button' ? (
        <Button variant="outline" onClick={() => setOpen(true)}>
          Send us a message
        </Button>
      ) : (
        <Button variant="link" size="sm" className="h-auto gap-1.5 text-sm" onClick={() => setOpen(true)}>
          <CircleHelp aria-hidden="true" className="size-3.5" />
          Need a hand?
        </Button>
      )}
      <HelpMessageDialog open={open} onClose={() => setOpen(false)} context={context} form={form} />
    </>
  );
}
