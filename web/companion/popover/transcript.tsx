import { useLayoutEffect, useRef } from 'react';
import { paths } from '../../shell/paths';
import { InlineMarkdown } from '../../assistant/transcript/InlineMarkdown';
import { AlertRow, Button, ProposalCard } from '../../ui';
import { openInMain } from './panels';
import { sendIntent, sendProposalAnswer, type ChatMirror, type MirrorMessage } from '../bridge';

const pinSlackPx = 24;

function EarlierLink() {
  return (
    <Button variant="link" size="sm" className="self-center" onClick={() => openInMain(paths.vessa())}>
      Earlier chats are in Lumora
    </Button>
  );
}

type Proposal = Extract<MirrorMessage, { role: 'proposal' }>;

function ProposalView({ m }: { m: Proposal }) {
  const answer = (a: 'accept' | 'dismiss') => void sendProposalAnswer({ id: m.id, answer: a });
  if (m.state === 'done') return <p className="text-sm text-ink-2">{m.result || m.text}</p>;
  if (m.state === 'dismissed') return <p className="text-sm text-ink-3">{`Not now: ${m.text}`}</p>;
  if (m.error)
    return (
      <AlertRow
        title="That didn't work"
        action={
          <div className="flex gap-1">
            <Button size="sm" variant="outline" onClick={() => answer('accept')}>
              Try again
            </Button>
            <Button size="sm" variant="ghost" onClick={() => answer('dismiss')}>
              Not now
            </Button>
          </div>
        }
      >
        {m.error}
      </AlertRow>
    );
  return (
    <ProposalCard
      title={`${m.text}?`}
      why={m.why}
      busy={m.state === 'working'}
      {...(m.accept ? { acceptLabel: m.accept } : {})}
      onAccept={() => answer('accept')}
      onDismiss={() => answer('dismiss')}
    />
  );
}

function Message({ m }: { m: MirrorMessage }) {
  switch (m.role) {
    case 'user':
      return (
        <div className="flex flex-col items-end gap-0.5" data-role="user">
          <div className="max-w-[85%] rounded-2xl bg-action px-3 py-1.5 text-sm text-action-ink">
            {m.text}
          </div>
          {m.withImage ? <span className="text-xs text-ink-3">Image sent, not saved</span> : null}
        </div>
      );
    case 'error':
      if (m.setup) return <p className="text-xs text-ink-2">{m.text}</p>;
      return (
        <AlertRow title={m.cutOff ? 'That reply stopped part way' : "Couldn't get an answer"}>
          {m.text}
        </AlertRow>
      );
    case 'ai':
      return (
        <div data-role="ai" aria-busy={m.streaming || undefined}>
          <div className="text-sm">
            <InlineMarkdown text={m.text} onLink={openInMain} />
          </div>
        </div>
      );
    case 'proposal':
      return <ProposalView m={m} />;
  }
}

export function Transcript({ chat, docked }: { chat: ChatMirror; docked: boolean }) {
  const list = useRef<HTMLDivElement>(null);
  const pinned = useRef(true);
  useLayoutEffect(() => {
    const el = list.current;
    if (el && pinned.current) el.scrollTop = el.scrollHeight;
  }, [chat.messages]);

  if (chat.messages.length === 0 && !chat.pending)
    return (
      <div className="flex flex-col gap-2 py-2" data-slot="transcript">
        {docked ? <p className="text-sm text-ink-3">Ask below and the answer appears here.</p> : null}
        {chat.earlier ? <EarlierLink /> : null}
      </div>
    );
  return (
    <div
      ref={list}
      data-slot="transcript"
      className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto py-2"
      onScroll={(e) => {
        const el = e.currentTarget;
        pinned.current = el.scrollHeight - el.scrollTop - el.clientHeight <= pinSlackPx;
      }}
    >
      {chat.earlier ? <EarlierLink /> : null}
      {chat.messages.map((m, i) => (
        <Message key={i} m={m} />
      ))}
      {chat.pending ? (
        <div className="flex items-center gap-2">
          <span className="text-sm text-ink-2" aria-live="polite">
            {chat.pending.label}
          </span>
          <Button size="sm" variant="ghost" onClick={() => void sendIntent({ kind: 'stop' })}>
            Stop
          </Button>
        </div>
      ) : null}
    </div>
  );
}
