// The side panel that slides in over any page: Vessa's conversation with a title row, Escape to
// close, focus given back on closing, and the request another page queued handed to the chat.
import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { Maximize2, SquarePen, X } from 'lucide-react';
import type { AssistantSheetProps } from '../../shell/contracts/assistant';
import { useAiAllowed, useAssistantQueue } from '../../shell/layout/assistantOpen';
import { isInsideOpenLayer } from '../../shell/openLayer';
import { paths } from '../../shell/paths';
import { Button } from '../../ui/button';
import { useAssistant } from '../controller';
import { ConversationView } from './ConversationView';
import { useFollowPage } from './followPage';
import { receiveInputOf } from './source';

export const sheetMaxWidth = 440;

export function AssistantSheet({ open, onClose, progress, anchor }: AssistantSheetProps) {
  const allowed = useAiAllowed();
  useEffect(() => {
    if (!allowed && open) onClose();
  }, [allowed, open, onClose]);
  if (!allowed) return null;
  return <Sheet open={open} onClose={onClose} progress={progress} anchor={anchor} />;
}

function Sheet({ open, onClose, progress, anchor }: AssistantSheetProps) {
  const api = useAssistant();
  const navigate = useNavigate();
  const { queued, take } = useAssistantQueue();
  const panel = useRef<HTMLElement | null>(null);
  useFollowPage();

  // The Vessa page holds the same conversation, so arriving there puts the panel away.
  const { pathname } = useLocation();
  const isOpen = useRef(open);
  useEffect(() => {
    isOpen.current = open;
  }, [open]);
  useEffect(() => {
    if (pathname === paths.vessa() && isOpen.current) onClose();
  }, [pathname, onClose]);

  const receive = api.receive;
  useEffect(() => {
    if (!queued) return;
    const request = take();
    if (request) void receive(receiveInputOf(request));
  }, [queued, take, receive]);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || isInsideOpenLayer(e)) return;
      e.preventDefault();
      onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  // Focus goes back where the panel was opened from, when it was inside the panel.
  const wasOpen = useRef(open);
  useEffect(() => {
    if (wasOpen.current && !open) {
      const el = panel.current;
      if (el && el.contains(document.activeElement)) anchor.current?.focus();
    }
    wasOpen.current = open;
  }, [open, anchor]);

  const p = Math.max(0, Math.min(1, progress));
  return (
    <aside
      id="agent-panel"
      ref={panel}
      aria-label="Vessa"
      aria-hidden={open ? undefined : true}
      inert={!open}
      data-open={open ? '' : undefined}
      className="fixed inset-y-0 right-0 z-40 flex w-full flex-col border-l border-line bg-surface shadow-sheet"
      style={{
        maxWidth: sheetMaxWidth,
        transform: `translateX(${(1 - p) * 100}%)`,
        visibility: p === 0 && !open ? 'hidden' : undefined,
      }}
    >
      <header className="flex items-center gap-1 border-b border-line px-3 py-2">
        <h2 className="flex-1 text-md font-semibold">Vessa</h2>
        {api.chat.length > 0 ? (
          <Button
            type="button"
            size="icon-sm"
            variant="ghost"
            aria-label="New conversation"
            title="New conversation"
            disabled={api.busy}
            onClick={() => void api.clear()}
          >
            <SquarePen aria-hidden />
          </Button>
        ) : null}
        <Button
          type="button"
          size="icon-sm"
          variant="ghost"
          aria-label="Open full page"
          title="Open full page"
          onClick={() => {
            onClose();
            navigate(paths.vessa());
          }}
        >
          <Maximize2 aria-hidden />
        </Button>
        <Button
          type="button"
          size="icon-sm"
          variant="ghost"
          aria-label="Close Vessa"
          title="Close Vessa"
          onClick={onClose}
        >
          <X aria-hidden />
        </Button>
      </header>
      <ConversationView variant="panel" open={open} />
    </aside>
  );
}
