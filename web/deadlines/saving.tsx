// A form's save: when writing throws, the form stays open with everything typed and says why.
import { useState } from 'react';
import { messageOf } from '../lib/errorText';

export function useSaving() {
  const [failure, setFailure] = useState<string | null>(null);
  return {
    failure,
    clear: () => setFailure(null),
    /** Runs the writes; false, with the failure shown, when one threw. */
    run(write: () => void): boolean {
      try {
        write();
        setFailure(null);
        return true;
      } catch (e) {
        setFailure(`That was not saved: ${messageOf(e)}`);
        return false;
      }
    },
  };
}

export function SaveFailure({ text }: { text: string | null }) {
  return text ? (
    <p role="alert" className="text-sm font-semibold text-warn">
      {text}
    </p>
  ) : null;
}
