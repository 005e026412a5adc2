// Numbered steps beside or instead of a film, with a button that opens the other service.
import { useState } from 'react';
import { isDesktopApp, openUrl } from '../../bridge';
import { copyText } from '../../lib/clipboard';
import { Button } from '../../ui/button';
import { Label } from '../../ui/field';

export interface WalkthroughStepsProps {
  steps: readonly string[];
  open?: { url: string; action: string };
  /** The heading above the list; null shows the list alone. */
  heading?: string | null;
}

const copiedText = "Lumora couldn't open it, so the link is copied. Paste it into your browser.";
const notCopiedText = "Lumora couldn't open it. Open your browser and follow the steps above.";

/** Opens an https address in the default browser; false when that failed. */
async function openOutside(url: URL): Promise<boolean> {
  try {
    if (isDesktopApp()) {
      await openUrl(url.href);
      return true;
    }
    return window.open(url.href, '_blank', 'noopener,noreferrer') !== null;
  } catch {
    return false;
  }
}

function httpsUrl(text: string): URL | null {
  try {
    const url = new URL(text);
    return url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

export function WalkthroughSteps({ steps, open, heading = 'How to get it' }: WalkthroughStepsProps) {
  const [status, setStatus] = useState<string | null>(null);
  const press = async () => {
    setStatus(null);
    if (!open) return;
    const url = httpsUrl(open.url);
    if (!url) return;
    if (await openOutside(url)) return;
    setStatus((await copyText(url.href)) ? copiedText : notCopiedText);
  };
  return (
    <div data-slot="walkthrough-steps" className="flex flex-col gap-2">
      {heading ? <Label as="h2">{heading}</Label> : null}
      <ol className="flex max-w-[60ch] list-decimal flex-col gap-1 pl-5 text-md text-ink-2">
        {steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      {open ? (
        <Button variant="outline" size="sm" className="self-start" onClick={() => void press()}>
          {open.action}
        </Button>
      ) : null}
      {status ? (
        <p role="status" className="text-sm text-ink-2">
          {status}
        </p>
      ) : null}
    </div>
  );
}
