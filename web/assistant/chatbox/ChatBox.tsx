// The chat box: text that grows, pictures or files, long pastes, dictation, the focus and think
// toggles and one main button that sends, stops or dictates.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { ArrowUp, BookOpen, Brain, GraduationCap, Mic, Paperclip, Plus, Square, X } from 'lucide-react';
import { keyHint } from '../../platform/keys';
import { Button } from '../../ui/button';
import { cn } from '../../ui/cn';
import { ImagePreviewDialog } from '../../ui/imagePreviewDialog';
import { attachAccept, isLongPaste } from '../attachments/attachments';
import {
  clock,
  focusDelayMs,
  mainButton,
  maxBoxHeight,
  outgoing,
  pictureProblem,
  pictureTypeText,
  pictureTypes,
  sendsOnKey,
  withPicture,
  type BoxPicture,
} from './rules';
import { useBoxDictation } from './useBoxDictation';

export interface BoxToggle {
  on: boolean;
  onChange: (on: boolean) => void;
}

export interface BoxChip {
  id: string;
  name: string;
  summary?: string | null;
}

export interface ChatBoxProps {
  value: string;
  onChange: (text: string) => void;
  onSend: (text: string, pictures: string[]) => void;
  onStop?: () => void;
  loading?: boolean;
  placeholder?: string;
  disabled?: boolean;
  notes?: BoxToggle;
  think?: BoxToggle;
  canvas?: BoxToggle;
  /** When given, dropped, pasted and picked files go here instead of the picture tray. */
  onFiles?: (files: File[]) => void;
  onLongPaste?: (text: string) => void;
  chips?: readonly BoxChip[];
  onRemoveChip?: (id: string) => void;
  onOpenChip?: (id: string) => void;
  openLabel?: string;
  contextLabel?: string | null;
  onClearContext?: () => void;
  lead?: ReactNode;
  notice?: { id: string; text: string; tone: 'quiet' | 'warn' } | null;
  glyph?: 'clip' | 'plus';
  extras?: ReactNode;
  trailing?: ReactNode;
  autoFocus?: boolean;
  textarea?: RefObject<HTMLTextAreaElement | null>;
}

const typing = (el: Element | null) =>
  !!el && (el.tagName === 'TEXTAREA' || el.tagName === 'INPUT' || (el as HTMLElement).isContentEditable);

const readDataUrl = (file: File) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });

function Toggle({
  label,
  title,
  icon,
  toggle,
  disabled,
}: {
  label: string;
  title: string;
  icon: ReactNode;
  toggle: BoxToggle;
  disabled?: boolean;
}) {
  return (
    <Button
      type="button"
      variant="ghost"
      size="xs"
      aria-pressed={toggle.on}
      title={title}
      disabled={disabled}
      className={cn(toggle.on && 'bg-hover text-ink')}
      onClick={() => toggle.onChange(!toggle.on)}
    >
      {icon}
      {label}
    </Button>
  );
}

export function ChatBox({
  value,
  onChange,
  onSend,
  onStop,
  loading = false,
  placeholder = 'Ask anything…',
  disabled = false,
  notes,
  think,
  canvas,
  onFiles,
  onLongPaste,
  chips = [],
  onRemoveChip,
  onOpenChip,
  openLabel,
  contextLabel,
  onClearContext,
  lead,
  notice,
  glyph = 'clip',
  extras,
  trailing,
  autoFocus = false,
  textarea,
}: ChatBoxProps) {
  const own = useRef<HTMLTextAreaElement | null>(null);
  const picker = useRef<HTMLInputElement | null>(null);
  const [pictures, setPictures] = useState<BoxPicture[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const dictation = useBoxDictation(value, onChange);

  useLayoutEffect(() => {
    const el = own.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, maxBoxHeight)}px`;
  }, [value]);

  useEffect(() => {
    if (!autoFocus) return;
    const timer = setTimeout(() => {
      if (!typing(document.activeElement)) own.current?.focus();
    }, focusDelayMs);
    return () => clearTimeout(timer);
  }, [autoFocus]);

  async function addPicture(file: File) {
    const problem = pictureProblem(file);
    if (problem) return setError(problem);
    try {
      const url = await readDataUrl(file);
      setPictures((list) => withPicture(list, { name: file.name || 'image', url }));
      setError(null);
    } catch {
      setError(`Couldn't read ${file.name || 'that image'}`);
    }
  }

  function takeFiles(files: File[]) {
    if (!files.length || disabled) return;
    if (onFiles) return onFiles(files);
    const image = files.find((f) => f.type.startsWith('image/'));
    if (image) void addPicture(image);
    else setError(pictureTypeText);
  }

  async function send() {
    if (disabled || loading) return;
    const text = outgoing(value, pictures);
    if (text === null) return;
    if (dictation.dictating) await dictation.stop();
    onSend(
      text,
      pictures.map((p) => p.url),
    );
    onChange('');
    setPictures([]);
    setError(null);
    dictation.clearError();
  }

  const hasContent = outgoing(value, pictures) !== null;
  const button = mainButton({
    loading,
    dictating: dictation.dictating,
    hasContent,
    canDictate: dictation.offered && !disabled,
  });
  const shownError = error ?? dictation.error;
  const AttachIcon = glyph === 'plus' ? Plus : Paperclip;

  return (
    <div className="flex flex-col gap-1.5" data-slot="chat-box">
      <div
        className={cn(
          'flex flex-col gap-2 rounded-2xl border border-line bg-surface p-2 shadow-sm focus-within:border-ink-3',
          disabled && 'opacity-70',
        )}
        onDragOver={(e) => {
          if (e.dataTransfer?.types?.includes('Files')) e.preventDefault();
        }}
        onDrop={(e) => {
          const files = [...(e.dataTransfer?.files ?? [])];
          if (!files.length) return;
          e.preventDefault();
          e.stopPropagation();
          takeFiles(files);
        }}
      >
        {lead ? <div className="flex flex-wrap items-center gap-2">{lead}</div> : null}
        {contextLabel || chips.length || pictures.length ? (
          <div className="flex flex-wrap items-center gap-1.5">
            {contextLabel ? (
              <span className="inline-flex items-center gap-1 rounded-full bg-hover px-2 py-0.5 text-xs">
                {`About: ${contextLabel}`}
                {onClearContext ? (
                  <button type="button" aria-label="Remove what this is about" onClick={onClearContext}>
                    <X className="size-3" aria-hidden />
                  </button>
                ) : null}
              </span>
            ) : null}
            {chips.map((c) => (
              <span
                key={c.id}
                data-chip={c.name}
                className="inline-flex items-center gap-1 rounded-md border border-line px-2 py-0.5 text-xs"
              >
                <button
                  type="button"
                  title={openLabel}
                  disabled={!onOpenChip}
                  className="text-left"
                  onClick={() => onOpenChip?.(c.id)}
                >
                  <span className="font-medium">{c.name}</span>
                  {c.summary ? <span className="ml-1 text-ink-3">{c.summary}</span> : null}
                </button>
                {onRemoveChip ? (
                  <button type="button" aria-label={`Remove ${c.name}`} onClick={() => onRemoveChip(c.id)}>
                    <X className="size-3" aria-hidden />
                  </button>
                ) : null}
              </span>
            ))}
            {pictures.map((p, i) => (
              <span key={`${i}:${p.name}`} className="relative inline-flex">
                <button type="button" aria-label={`Preview ${p.name}`} onClick={() => setPreview(p.url)}>
                  <img src={p.url} alt="" className="size-12 rounded-md object-cover" />
                </button>
                <button
                  type="button"
                  aria-label={`Remove ${p.name}`}
                  className="absolute -top-1 -right-1 rounded-full bg-surface shadow"
                  onClick={() => setPictures((list) => list.filter((_, k) => k !== i))}
                >
                  <X className="size-3" aria-hidden />
                </button>
              </span>
            ))}
          </div>
        ) : null}
        <textarea
          ref={(el) => {
            own.current = el;
            if (textarea) textarea.current = el;
          }}
          rows={1}
          value={value}
          disabled={disabled}
          aria-label={dictation.dictating ? 'Listening…' : placeholder}
          placeholder={dictation.dictating ? 'Listening…' : placeholder}
          className="max-h-[220px] min-h-9 w-full resize-none bg-transparent px-2 py-1.5 text-md outline-none placeholder:text-ink-3"
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={(e) => {
            if (!sendsOnKey({ ...e, isComposing: e.nativeEvent.isComposing, keyCode: e.keyCode })) return;
            e.preventDefault();
            void send();
          }}
          onPaste={(e) => {
            const files = [...(e.clipboardData?.files ?? [])];
            if (files.length) {
              e.preventDefault();
              takeFiles(files);
              return;
            }
            const text = e.clipboardData?.getData('text/plain') ?? '';
            if (onLongPaste && isLongPaste(text)) {
              e.preventDefault();
              onLongPaste(text);
            }
          }}
        />
        <div className="flex flex-wrap items-center gap-1">
          <Button
            type="button"
            variant="ghost"
            size="icon-sm"
            aria-label={onFiles ? 'Attach files' : 'Attach an image'}
            title={onFiles ? 'Attach files' : 'Attach an image'}
            disabled={disabled}
            onClick={() => picker.current?.click()}
          >
            <AttachIcon aria-hidden />
          </Button>
          <input
            ref={picker}
            type="file"
            hidden
            data-slot="chat-box-files"
            accept={onFiles ? attachAccept : pictureTypes.join(',')}
            multiple={!!onFiles}
            onChange={(e) => {
              const files = [...(e.target.files ?? [])];
              e.target.value = '';
              takeFiles(files);
            }}
          />
          {notes ? (
            <Toggle
              label="Notes"
              title="Search your notes first"
              icon={<BookOpen aria-hidden />}
              toggle={notes}
            />
          ) : null}
          {think ? (
            <Toggle
              label="Think"
              title={think.on ? 'Deep thinking is on' : 'Think deeper, with your deep model'}
              icon={<Brain aria-hidden />}
              toggle={think}
              disabled={loading}
            />
          ) : null}
          {canvas ? (
            <Toggle
              label="Canvas"
              title="Check your Canvas units first"
              icon={<GraduationCap aria-hidden />}
              toggle={canvas}
            />
          ) : null}
          {extras}
          <div className="flex-1" />
          {dictation.dictating ? (
            <span className="flex items-center gap-1 text-xs text-danger" aria-live="polite">
              <span className="size-2 animate-pulse rounded-full bg-danger" aria-hidden />
              Recording
              <span className="tabular-nums">{clock(dictation.seconds)}</span>
            </span>
          ) : null}
          {trailing}
          {button === 'stop' ? (
            <Button type="button" size="sm" variant="secondary" onClick={onStop}>
              <Square aria-hidden />
              Stop
            </Button>
          ) : button === 'stop-dictating' ? (
            <Button type="button" size="sm" variant="secondary" onClick={() => void dictation.stop()}>
              <Square aria-hidden />
              Stop dictating
            </Button>
          ) : button === 'dictate' ? (
            <Button type="button" size="sm" variant="ghost" onClick={() => void dictation.start()}>
              <Mic aria-hidden />
              Dictate
            </Button>
          ) : (
            <Button
              type="button"
              size="sm"
              disabled={button === 'send-disabled' || disabled}
              title={button === 'send' ? keyHint('Mod+Enter') : undefined}
              onClick={() => void send()}
            >
              <ArrowUp aria-hidden />
              Send
            </Button>
          )}
        </div>
      </div>
      {shownError ? (
        <p role="alert" className="px-2 text-sm text-danger">
          {shownError}
        </p>
      ) : notice ? (
        <p
          id={notice.id}
          data-tone={notice.tone}
          className={cn('px-2 text-sm', notice.tone === 'warn' ? 'text-warn' : 'text-ink-3')}
        >
          {notice.text}
        </p>
      ) : null}
      <ImagePreviewDialog imageUrl={preview} onClose={() => setPreview(null)} />
    </div>
  );
}
