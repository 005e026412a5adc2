// The incognito switch of a chat. Its launch default lives with the Memory settings.
import { useId } from 'react';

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
