import { SendHorizontal, X } from 'lucide-react';
import { useEffect, useRef, type FormEvent, type KeyboardEvent } from 'react';
import { Button, IconButton, Input } from '../../ui';
import type { Held } from '../bridge';
import { aiBlockedTexts } from '../../assistant/policy';
import type { PopoverController } from './controller';

export const noKeyText = 'Add your own AI key in Settings to ask about your units and notes.';

export interface AskBoxProps {
  value: string;
  onChange: (text: string) => void;
  busy: boolean;
  noteMode: boolean;
  onSend: (text: string, deep: boolean) => void;
  onNote: () => void;
}

/** The one-line box: Enter sends, Ctrl or Cmd with Enter asks for a deeper answer. */
export function AskBox({ value, onChange, busy, noteMode, onSend, onNote }: AskBoxProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    const visible = () => {
      if (document.visibilityState === 'visible') input.current?.focus();
    };
    document.addEventListener('visibilitychange', visible);
    return () => document.removeEventListener('visibilitychange', visible);
  }, []);

  const submit = (deep: boolean) => {
    const text = value.trim();
    if (!text || busy) return;
    if (noteMode) {
      onNote();
      return;
    }
    onChange('');
    onSend(text, deep);
  };
  const key = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter' || e.nativeEvent.isComposing) return;
    e.preventDefault();
    submit(!noteMode && (e.metaKey || e.ctrlKey));
  };
  const form = (e: FormEvent) => {
    e.preventDefault();
    submit(false);
  };
  const label = noteMode ? 'Note for Vessa' : 'Ask Vessa';
  return (
    <form className="flex items-center gap-2" onSubmit={form}>
      <Input
        ref={input}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={key}
        placeholder={noteMode ? 'Write a note' : 'Ask anything'}
        aria-label={label}
        aria-busy={busy || undefined}
        className="flex-1"
      />
      {noteMode ? null : (
        <IconButton
          label="Send"
          type="submit"
          variant="default"
          aria-busy={busy || undefined}
          disabled={busy || value.trim() === ''}
        >
          <SendHorizontal aria-hidden="true" />
        </IconButton>
      )}
    </form>
  );
}

export function HeldFiles({ held, onRemove }: { held: Held[]; onRemove: (token: string) => void }) {
  if (held.length === 0) return null;
  return (
    <div className="flex flex-col gap-1">
      <ul className="flex flex-wrap gap-1">
        {held.map((h) => (
          <li
            key={h.token}
            className="flex items-center gap-1 rounded-full bg-surface-2 py-0.5 pr-1 pl-2 text-xs text-ink"
          >
            <span className="max-w-40 truncate">{h.name}</span>
            <Button
              variant="ghost"
              size="icon-xs"
              aria-label={`Remove ${h.name}`}
              onClick={() => onRemove(h.token)}
            >
              <X aria-hidden="true" />
            </Button>
          </li>
        ))}
      </ul>
      <p className="text-xs text-ink-3">Nothing is sent until you press Send.</p>
    </div>
  );
}

export function AskArea({ c }: { c: PopoverController }) {
  const box = (noteMode: boolean) => (
    <AskBox
      value={c.draft}
      onChange={c.setDraft}
      busy={!noteMode && c.chat.pending !== null}
      noteMode={noteMode}
      onSend={c.send}
      onNote={c.note}
    />
  );
  // The main window answers for Vessa; before it has said whether she can answer, ask nothing.
  if (!c.chatHeard && !c.aiOff) return null;
  if (c.aiOff)
    return (
      <div className="flex flex-col gap-1" data-slot="ask-area">
        {box(true)}
        <p className="text-xs text-ink-3">{aiBlockedTexts[c.aiOff]}</p>
      </div>
    );
  if (c.chat.live)
    return (
      <div className="flex flex-col gap-2" data-slot="ask-area">
        <HeldFiles held={c.held} onRemove={c.unhold} />
        {box(false)}
        {c.unitOff && c.desk.unit ? (
          <p className="text-xs text-ink-3">
            {`AI is off for ${c.desk.unit}, so Vessa won't answer about it. Ask about another unit and it will.`}
          </p>
        ) : null}
      </div>
    );
  return (
    <p className="text-sm text-ink-2" data-slot="ask-area">
      {noKeyText}
    </p>
  );
}
