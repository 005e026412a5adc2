// The incognito switch of a chat, and the start-up step that turns it on when it is the default.
import { useEffect, useId } from 'react';

export const incognitoDefaultKey = 'lumora-incognito-default';

export function IncognitoToggle({
  on,
  onChange,
  hint = true,
}: {
  on: boolean;
  onChange: (on: boolean) => void;
  /** Show the line under the switch. */
  hint?: boolean;
}) {
  const hintId = useId();
  return (
    <div className="flex flex-col gap-0.5">
      <label className="inline-flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          role="switch"
          checked={on}
          aria-checked={on}
          aria-describedby={hint ? hintId : undefined}
          onChange={(e) => onChange(e.target.checked)}
        />
        Incognito
      </label>
      {hint ? (
        <span id={hintId} className="text-xs text-ink-3">
          {on
            ? 'Nothing from this chat is saved to your notes'
            : 'Chats are saved to your notes and can be distilled to memory'}
        </span>
      ) : null}
    </div>
  );
}

let appliedThisLoad = false;

/** Once per page load, turns incognito on when the student made it the default. */
export function ApplyIncognitoDefault({ setIncognito }: { setIncognito: (on: boolean) => void }) {
  useEffect(() => {
    if (appliedThisLoad) return;
    appliedThisLoad = true;
    let on = false;
    try {
      on = localStorage.getItem(incognitoDefaultKey) === 'on';
    } catch {
      // No storage: the default is off.
    }
    if (on) setIncognito(true);
  }, [setIncognito]);
  return null;
}

/** For tests: forget that the default was applied. */
export function resetIncognitoDefaultForTests(): void {
  appliedThisLoad = false;
}
