// Pieces of the session workspaces: the stamped read-back, the field with its Write/Preview
// switch, the More menu, the splitter, the page counter, the platform item row and Ask Vessa.
import { Menu } from '@base-ui/react/menu';
import { useRef, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { MarkdownView } from '../notes';
import { useSlot } from '../shell/registry';
import { Button, Textarea, buttonVariants, cn, useMediaQuery } from '../ui';
import type { ModuleItem } from '../study/materials/materials';
import { wordsOf } from './sessionRecord';
import { wordCountText } from './sessionText';
import { stampBlocks, type StampUnit } from './stamps';
import { useNotesSplit, type DocumentPage } from './workspaceHooks';
import { roleLabel, splitAt, splitDefault, splitMax, splitMin, splitStep } from './workspaceRules';

export function StampedPreview({ text, doc }: { text: string; doc: DocumentPage }) {
  const blocks = stampBlocks(text);
  if (text.trim() === '' || blocks.length === 0)
    return <p className="text-sm text-ink-3">Nothing written yet.</p>;
  return (
    <div className="flex flex-col gap-3" data-testid="stamped-preview">
      {blocks.map((b, i) =>
        b.kind === 'plain' ? (
          <MarkdownView key={i} content={b.text} />
        ) : (
          <div key={i} className="flex items-start gap-2">
            {doc.multi ? (
              <button
                type="button"
                className="shrink-0 rounded-full border border-line px-2 text-xs"
                title={`Show ${b.label.toLowerCase()}`}
                onClick={() => doc.setPage(b.page)}
              >
                {b.label}
              </button>
            ) : (
              <span className="shrink-0 rounded-full border border-line px-2 text-xs">{b.label}</span>
            )}
            {b.text ? (
              <MarkdownView content={b.text} />
            ) : (
              <p className="text-sm text-ink-3">Nothing written under this one yet.</p>
            )}
          </div>
        ),
      )}
    </div>
  );
}

export type FieldMode = 'write' | 'preview';

/** A text field with a Write/Preview switch, its word count and an optional note under it. */
export function FieldEditor(props: {
  label: string;
  heading?: ReactNode;
  value: string;
  onChange(value: string): void;
  placeholder: string;
  rows: number;
  mode: FieldMode;
  onMode(mode: FieldMode): void;
  doc: DocumentPage;
  onKeyDown?: (e: KeyboardEvent<HTMLTextAreaElement>) => void;
  note?: ReactNode;
  tour?: string;
}) {
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-center gap-2">
        {props.heading}
        <span className="text-sm text-ink-2">{wordCountText(wordsOf(props.value))}</span>
        <div role="group" aria-label={`${props.label}: write or preview`} className="ml-auto flex gap-1">
          {(['write', 'preview'] as const).map((m) => (
            <Button
              key={m}
              size="sm"
              variant={props.mode === m ? 'outline' : 'ghost'}
              aria-pressed={props.mode === m}
              onClick={() => props.onMode(m)}
            >
              {m === 'write' ? 'Write' : 'Preview'}
            </Button>
          ))}
        </div>
      </div>
      {props.mode === 'write' ? (
        <Textarea
          aria-label={props.label}
          data-tour={props.tour}
          rows={props.rows}
          className="min-h-32 flex-1 rounded-md border border-line px-3"
          placeholder={props.placeholder}
          value={props.value}
          onKeyDown={props.onKeyDown}
          onChange={(e) => props.onChange(e.target.value)}
        />
      ) : (
        <StampedPreview text={props.value} doc={props.doc} />
      )}
      {props.note ? <div className="text-sm text-ink-2">{props.note}</div> : null}
    </div>
  );
}

export type MoreEntry =
  | { kind: 'note'; text: string }
  | { kind: 'action'; label: string; help?: string; onSelect(): void }
  | { kind: 'check'; label: string; help?: string; checked: boolean; onChange(on: boolean): void };

const entryClass =
  'flex cursor-default flex-col items-start rounded-md px-2 py-1.5 text-md outline-none select-none data-highlighted:bg-hover';

export function MoreMenu({ entries }: { entries: readonly MoreEntry[] }) {
  return (
    <Menu.Root>
      <Menu.Trigger className={buttonVariants({ variant: 'outline', size: 'sm' })}>More</Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="end" sideOffset={4} className="z-50 outline-none">
          <Menu.Popup
            aria-label="More"
            className="max-w-80 min-w-56 rounded-lg bg-raise p-1 text-ink shadow-float outline-none"
          >
            {entries.map((e, i) =>
              e.kind === 'note' ? (
                <p key={i} className="px-2 py-1.5 text-sm text-ink-2">
                  {e.text}
                </p>
              ) : e.kind === 'action' ? (
                <Menu.Item key={i} className={entryClass} onClick={e.onSelect}>
                  <span>{e.label}</span>
                  {e.help ? <span className="text-xs text-ink-3">{e.help}</span> : null}
                </Menu.Item>
              ) : (
                <Menu.CheckboxItem
                  key={i}
                  className={entryClass}
                  checked={e.checked}
                  onCheckedChange={(on) => e.onChange(on)}
                >
                  <span>
                    <span aria-hidden="true" className="mr-1 inline-block w-4">
                      {e.checked ? '✓' : ''}
                    </span>
                    {e.label}
                  </span>
                  {e.help ? <span className="text-xs text-ink-3">{e.help}</span> : null}
                </Menu.CheckboxItem>
              ),
            )}
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** The separator between the document and the notes; it moves the notes column's share. */
export function NotesSplitter({
  share,
  onShare,
  workspace,
}: {
  share: number;
  onShare(share: number, store?: boolean): void;
  workspace: RefObject<HTMLElement | null>;
}) {
  const dragging = useRef(false);
  const at = (x: number) => {
    const r = workspace.current?.getBoundingClientRect();
    return r ? splitAt(r.right, r.width, x) : share;
  };
  const onKey = (e: KeyboardEvent) => {
    const next =
      e.key === 'ArrowLeft'
        ? share + splitStep
        : e.key === 'ArrowRight'
          ? share - splitStep
          : e.key === 'Home'
            ? splitMax
            : e.key === 'End'
              ? splitMin
              : null;
    if (next === null) return;
    e.preventDefault();
    onShare(next, true);
  };
  return (
    <div
      role="separator"
      tabIndex={0}
      aria-orientation="vertical"
      aria-label="Resize the notes"
      title="Drag to resize the notes. Double-click to reset."
      aria-valuemin={24}
      aria-valuemax={62}
      aria-valuenow={Math.round(share * 100)}
      className="group flex cursor-col-resize touch-none items-stretch justify-center outline-none"
      onKeyDown={onKey}
      onDoubleClick={() => onShare(splitDefault, true)}
      onPointerDown={(e) => {
        dragging.current = true;
        e.currentTarget.setPointerCapture?.(e.pointerId);
      }}
      onPointerMove={(e) => {
        if (dragging.current) onShare(at(e.clientX));
      }}
      onPointerUp={(e) => {
        if (!dragging.current) return;
        dragging.current = false;
        onShare(at(e.clientX), true);
      }}
    >
      <span className="w-px bg-line group-hover:bg-line-strong group-focus-visible:bg-accent" />
    </div>
  );
}

export function PageCounter({ unit, doc }: { unit: StampUnit; doc: DocumentPage }) {
  if (!doc.multi) return null;
  return (
    <span className="num text-sm text-ink-2" data-testid="page-counter">
      {`${unit === 'slide' ? 'Slide' : 'Page'} ${doc.page} of ${doc.pages}`}
    </span>
  );
}

/** A learning-platform item of the week, with its action shown on hover or focus. */
export function MaterialRow({
  item,
  note,
  action,
}: {
  item: ModuleItem;
  note?: string | null;
  action?: { label: string; disabled?: boolean; onClick(): void };
}) {
  return (
    <li className="group flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-hover focus-within:bg-hover">
      <div className="min-w-0 flex-1">
        <p className="truncate">{item.title}</p>
        {note ? <p className="text-xs text-ink-3">{note}</p> : null}
      </div>
      <span className="text-xs text-ink-3">{roleLabel(item)}</span>
      {action ? (
        <Button
          size="sm"
          variant="outline"
          className="opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 focus-visible:opacity-100"
          disabled={action.disabled}
          onClick={action.onClick}
        >
          {action.label}
        </Button>
      ) : null}
    </li>
  );
}

export type AvatarState = 'thinking' | 'listening' | 'idle';

/** "Ask Vessa" about what is on screen; the caller leaves it out in No-AI mode. */
export function AskVessaButton({
  title,
  state,
  onAsk,
}: {
  title: string;
  state: AvatarState;
  onAsk(): void;
}) {
  const Glyph = useSlot('VessaNavIcon');
  const busy = state === 'thinking';
  return (
    <Button
      size="sm"
      variant="ghost"
      title={busy ? `Vessa is working. ${title}` : title}
      data-state={state}
      onClick={onAsk}
    >
      <span
        aria-hidden="true"
        className={cn(
          'inline-flex size-8 items-center justify-center rounded-full bg-[var(--aura-2,currentColor)]/20',
          busy && 'animate-pulse',
        )}
      >
        {Glyph ? <Glyph className="size-5" /> : null}
      </span>
      Ask Vessa
      {busy ? <span className="sr-only">Vessa is working</span> : null}
    </Button>
  );
}

/** The document column, the splitter and the notes column; on large screens the window's height. */
export function WorkspaceGrid({
  left,
  right,
  notice,
}: {
  left: ReactNode;
  right: ReactNode;
  notice: boolean;
}) {
  const large = useMediaQuery('(min-width: 64rem)');
  const { share, set } = useNotesSplit();
  const ref = useRef<HTMLDivElement>(null);
  if (!large) {
    return (
      <div className="flex flex-col gap-5">
        {left}
        {right}
      </div>
    );
  }
  return (
    <div
      ref={ref}
      data-testid="workspace-grid"
      className="grid min-h-[32rem]"
      style={{
        gridTemplateColumns: `minmax(0, ${1 - share}fr) 20px minmax(0, ${share}fr)`,
        height: `calc(100vh - ${notice ? '12.25rem' : '9.5rem'})`,
      }}
    >
      <div className="min-h-0 overflow-auto">{left}</div>
      <NotesSplitter share={share} onShare={set} workspace={ref} />
      <div className="min-h-0 overflow-auto">{right}</div>
    </div>
  );
}
