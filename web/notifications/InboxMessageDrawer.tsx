// The reader of one inbox conversation. Lumora only reads: replies happen on the platform.

import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Button, buttonVariants, Skeleton } from '../ui';
import { conversationUrl } from '../platform/announcements';
import { canvasConversations, type Conversation } from '../platform/canvasReads';
import { useCanvasBaseUrl } from '../platform/canvasConnect';
import { shortDateYear, timeHHMM } from '../study/terms/dates';
import { feedActions, useNoticesFeed } from './noticesStore';
import { useSelectedParam } from '../lib/useSelectedParam';
import { useZaz } from '../study/data/ZazProvider';

type Load =
  { phase: 'loading' } | { phase: 'ready'; conversation: Conversation } | { phase: 'error'; message: string };

function whenText(at: string | null): string {
  if (!at) return 'Date not given';
  const d = new Date(at);
  return `${shortDateYear(d)} ${timeHHMM(d)}`;
}

function ConversationBody({ id }: { id: string }) {
  const [load, setLoad] = useState<Load>({ phase: 'loading' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let gone = false;
    setLoad({ phase: 'loading' });
    canvasConversations(id).then(
      (conversation) => {
        if (gone) return;
        setLoad({ phase: 'ready', conversation });
        feedActions.seeConversation(id, new Date().toISOString());
      },
      (error) => {
        if (!gone)
          setLoad({
            phase: 'error',
            message: (error instanceof Error && error.message) || 'Canvas did not answer',
          });
      },
    );
    return () => {
      gone = true;
    };
  }, [id, attempt]);

  if (load.phase === 'loading') return <Skeleton className="h-32" />;
  if (load.phase === 'error')
    return (
      <div role="alert" className="flex flex-col items-start gap-2">
        <p className="font-semibold">The message did not load</p>
        <p className="text-md text-ink-2">{load.message}. It is still in your Canvas Inbox.</p>
        <Button variant="outline" size="sm" onClick={() => setAttempt((n) => n + 1)}>
          Retry
        </Button>
      </div>
    );
  const { messages } = load.conversation;
  if (messages.length === 0) return <p className="text-md text-ink-2">No messages in this conversation.</p>;
  return (
    <ol className="flex flex-col gap-4">
      {messages.map((m, i) => (
        <li key={String(m.id ?? i)} data-slot="inbox-message" className="flex flex-col gap-1">
          <p className="flex gap-2 text-sm">
            <span className="font-semibold">{m.from ?? 'Canvas'}</span>
            <span className="text-ink-3">{whenText(m.at)}</span>
          </p>
          {m.body.length ? (
            m.body.map((line, n) => <p key={n}>{line}</p>)
          ) : (
            <p className="text-ink-3">No text in this one.</p>
          )}
          {m.attachments.length ? (
            <p className="text-sm text-ink-2">Attached in Canvas: {m.attachments.join(', ')}</p>
          ) : null}
        </li>
      ))}
    </ol>
  );
}

/** Open while the page address names a message; closing it removes the name. */
export function InboxMessageDrawer() {
  const { live, units } = useZaz();
  const { id, close } = useSelectedParam('message');
  const feed = useNoticesFeed();
  const base = useCanvasBaseUrl();
  const summary = feed.conversations.find((c) => String(c.id) === id);
  const unit = summary?.courseId ? units.find((u) => u.courseId === summary.courseId) : undefined;
  const meta = unit?.code ?? summary?.contextName ?? 'Canvas Inbox';
  const link = id ? conversationUrl(base, id) : null;
  return (
    <DialogPrimitive.Root open={!!id} onOpenChange={(open) => !open && close()}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-60 bg-scrim" />
        <DialogPrimitive.Content
          aria-describedby={undefined}
          data-slot="inbox-drawer"
          className="fixed top-0 right-0 z-60 flex h-full w-full max-w-[520px] flex-col gap-4 overflow-y-auto bg-surface p-6 shadow-sheet outline-none"
        >
          <div className="flex items-start gap-2">
            <div className="flex min-w-0 flex-col gap-1">
              <span className="type-label text-ink-3">Inbox message</span>
              <span className="text-sm text-ink-2">{meta}</span>
              <DialogPrimitive.Title className="type-title text-ink">
                {summary?.subject || 'Message'}
              </DialogPrimitive.Title>
            </div>
            <span className="ms-auto flex gap-1">
              {link ? (
                <a
                  href={link}
                  target="_blank"
                  rel="noreferrer"
                  className={buttonVariants({ variant: 'outline', size: 'sm' })}
                >
                  Open in Canvas
                </a>
              ) : null}
              <DialogPrimitive.Close
                aria-label="Close"
                className="inline-flex size-8 items-center justify-center rounded-full text-ink-2 hover:text-ink"
              >
                <X className="size-4" aria-hidden="true" />
              </DialogPrimitive.Close>
            </span>
          </div>
          {live.canvasConfigured && id ? (
            <ConversationBody id={id} />
          ) : (
            <p className="text-md text-ink-2">Messages come from Canvas. Connect it to read them here.</p>
          )}
          <p className="mt-auto text-sm text-ink-3">Lumora only reads your messages. Reply in Canvas.</p>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
