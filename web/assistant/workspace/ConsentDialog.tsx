// The question asked before a workspace's material goes to the AI provider.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { useStore } from '../../lib/store';
import { Button } from '../../ui/button';
import { consentItemText, consentStore } from './consent';

export function ConsentDialog() {
  const request = useStore(consentStore);
  return (
    <DialogPrimitive.Root open={!!request} onOpenChange={(open) => !open && request?.answer(false)}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-60 bg-scrim" />
        <DialogPrimitive.Content
          data-slot="ai-consent"
          aria-describedby={undefined}
          className="fixed top-1/2 left-1/2 z-60 flex w-[440px] max-w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-lg bg-surface p-5 shadow-sheet outline-none"
        >
          {request ? (
            <>
              <DialogPrimitive.Title className="type-title text-ink">{`Send this to ${request.to}?`}</DialogPrimitive.Title>
              <p className="text-sm text-ink-2">{`To ${request.purpose}, Vessa sends:`}</p>
              <ul className="flex list-disc flex-col gap-1 ps-5 text-sm text-ink">
                {request.items.map((item, i) => (
                  <li key={i}>{consentItemText(item)}</li>
                ))}
              </ul>
              <p className="text-sm text-ink-3">The use is written to this assessment&apos;s AI-use log.</p>
              <div className="flex justify-end gap-2">
                <Button variant="outline" onClick={() => request.answer(false)}>
                  Don&apos;t send
                </Button>
                <Button autoFocus onClick={() => request.answer(true)}>
                  Send
                </Button>
              </div>
            </>
          ) : null}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
