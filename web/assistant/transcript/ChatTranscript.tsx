// How a conversation with Vessa looks: questions, answers with their lookups, thinking, sources,
// memories and artifacts, proposal cards, errors and marking answers.
import { useState } from 'react';
import { words } from '../../platform/words';
import { paths } from '../../shell/paths';
import { Button } from '../../ui/button';
import { kindLabels } from '../artifacts/model';
import { noKeyText, notInDesktopText } from '../agent/errors';
import { ThinkingLines } from '../avatar/ThinkingLines';
import { VessaAvatar } from '../avatar/VessaAvatar';
import { citationList, citationMarks } from './citations';
import { InlineMarkdown } from './InlineMarkdown';
import type { AiMessage, ErrorMessage, ProposalMessage, TranscriptSource, UserMessage } from './source';

export const incognitoRememberText = 'Incognito is on, so nothing is remembered.';
const plural = (n: number, one: string, many: string) => (n === 1 ? `1 ${one}` : `${n} ${many}`);

export const isSetupProblem = (text: string) =>
  text.startsWith(noKeyText) || text.startsWith(notInDesktopText);

function Remember({ source, index }: { source: TranscriptSource; index: number }) {
  const [said, setSaid] = useState<string | null>(null);
  return (
    <span className="inline-flex items-center gap-2 text-xs">
      <Button
        size="xs"
        variant="ghost"
        disabled={source.incognito}
        title={source.incognito ? incognitoRememberText : 'Keep this in Vessa\u2019s memory'}
        onClick={() =>
          source.rememberMessage(index).then(
            (m) => setSaid(`Remembered: ${m.topic}`),
            (e: unknown) => setSaid(e instanceof Error ? e.message : String(e)),
          )
        }
      >
        Remember this
      </Button>
      {said && <span role="status">{said}</span>}
    </span>
  );
}

function Question({
  m,
  index,
  source,
  compact,
}: {
  m: UserMessage;
  index: number;
  source: TranscriptSource;
  compact: boolean;
}) {
  return (
    <div className="group flex flex-col items-end gap-1" data-message="user">
      {m.images?.length ? (
        <div className="flex gap-1">
          {m.images.map((src, k) => (
            <img key={k} src={src} alt="" className="size-16 rounded-md object-cover" />
          ))}
        </div>
      ) : null}
      {m.context?.label && (
        <span className="text-xs text-muted-foreground">{`About: ${m.context.label}`}</span>
      )}
      {m.attachments?.length ? (
        <div className="flex flex-wrap justify-end gap-1">
          {m.attachments.map((a, k) => (
            <button
              key={a.id ?? k}
              type="button"
              title={compact ? 'Open beside chat' : undefined}
              className="rounded-md border border-border px-2 py-0.5 text-left text-xs"
              onClick={() => source.showAttachment?.(a)}
            >
              <span className="font-medium">{a.name}</span>
              <span className="ml-1 text-muted-foreground">
                {a.summary ?? 'Not saved, so not sent again'}
              </span>
            </button>
          ))}
        </div>
      ) : null}
      <p className="max-w-[85%] rounded-2xl bg-muted px-3 py-2 whitespace-pre-wrap">{m.text}</p>
      {!source.pending && (
        <span className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
          <Remember source={source} index={index} />
        </span>
      )}
    </div>
  );
}

function Answer({
  m,
  index,
  last,
  source,
  compact,
}: {
  m: AiMessage;
  index: number;
  last: boolean;
  source: TranscriptSource;
  compact: boolean;
}) {
  const [showTrace, setShowTrace] = useState(false);
  const [showMemories, setShowMemories] = useState(false);
  const waiting = m.streaming && !m.text;
  const memoryCount = (m.memories?.length ?? 0) + (m.projectMemory ? 1 : 0);
  const cited = !m.streaming && m.citations?.length ? m.citations : null;
  const sources = cited ? citationList(cited) : [];
  return (
    <div className="flex flex-col gap-2" data-message="ai">
      <div className="flex items-center gap-2">
        <VessaAvatar size={28} state={m.streaming ? 'thinking' : 'idle'} still={!m.streaming} />
        {waiting && last ? (
          <ThinkingLines first={source.pending?.label} />
        ) : (
          <span className="font-medium">Vessa</span>
        )}
        {m.mode === 'deep' && <span className="rounded-full bg-muted px-2 text-xs">Deep think</span>}
      </div>
      {memoryCount > 0 && (
        <div className="text-xs">
          <button
            type="button"
            className="text-muted-foreground underline"
            onClick={() => setShowMemories(!showMemories)}
          >
            {memoryCount === 1 ? 'Using 1 memory' : `Using ${memoryCount} memories`}
          </button>
          {showMemories && (
            <ul className="mt-1 space-y-0.5">
              {(m.memories ?? []).map((id) => {
                const memory = source.memories.find((x) => x.id === id);
                return (
                  <li key={id}>
                    <button
                      type="button"
                      className="underline"
                      onClick={() => source.navigate(paths.brain(id, 'memory'))}
                    >
                      {memory?.topic ?? id}
                    </button>
                  </li>
                );
              })}
              {m.projectMemory ? (
                <li>
                  {plural(
                    m.projectMemory,
                    "point from this project's memory",
                    "points from this project's memory",
                  )}
                </li>
              ) : null}
            </ul>
          )}
        </div>
      )}
      {m.trace.length > 0 && (
        <div className="text-xs">
          <button
            type="button"
            className="text-muted-foreground underline"
            onClick={() => setShowTrace(!showTrace)}
          >
            {plural(m.trace.length, 'lookup', 'lookups')}
          </button>
          {showTrace && (
            <ul className="mt-1 space-y-0.5">
              {m.trace.map((t, k) => (
                <li key={k}>
                  <code>{`${t.name}(${t.arg})`}</code>{' '}
                  <span className="text-muted-foreground">{t.summary}</span>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {m.thinking && (
        <details open={m.streaming && !m.text} className="text-xs text-muted-foreground">
          <summary className="cursor-pointer">
            {m.streaming && !m.text ? 'Thinking' : 'Show thinking'}
          </summary>
          <p className="mt-1 max-h-44 overflow-y-auto whitespace-pre-wrap">{m.thinking}</p>
        </details>
      )}
      {m.text && (
        <InlineMarkdown
          text={m.text}
          marks={m.citations ? citationMarks(m.citations) : undefined}
          onLink={source.navigate}
        />
      )}
      {sources.length > 0 && <SourcesList sources={sources} navigate={source.navigate} />}
      {(m.artifacts ?? []).map((ref) => {
        const artifact = source.artifacts.find((a) => a.id === ref.id);
        if (!artifact) return null;
        return (
          <div
            key={ref.id}
            className="flex items-center justify-between gap-2 rounded-lg border border-border px-3 py-2"
            data-artifact-card={ref.id}
          >
            <span>
              <span className="font-medium">{artifact.title}</span>
              <span className="ml-2 text-xs text-muted-foreground">
                {kindLabels[artifact.kind]}
                {ref.version > 1 ? ` · version ${ref.version}` : ''}
              </span>
            </span>
            <Button size="sm" variant="outline" onClick={() => source.openArtifact(ref.id, ref.version)}>
              {compact ? 'Open in Vessa' : 'Open'}
            </Button>
          </div>
        );
      })}
      {m.mark !== undefined && source.renderMark?.(m.mark)}
      {m.stopped && (
        <p className="text-xs text-muted-foreground">{m.text ? 'Stopped.' : 'Stopped before answering.'}</p>
      )}
      {m.streaming && m.text && last && source.pending && (
        <p className="text-xs text-muted-foreground" aria-live="polite">
          {source.pending.label}
        </p>
      )}
      {!m.streaming && m.text && <Remember source={source} index={index} />}
    </div>
  );
}

export function SourcesList({
  sources,
  navigate,
}: {
  sources: ReturnType<typeof citationList>;
  navigate: (path: string) => void;
}) {
  return (
    <section className="text-xs" aria-label="Sources">
      <h4 className="font-medium">Sources</h4>
      <ol className="mt-1 space-y-1">
        {sources.map((s) => {
          const head = (
            <>
              {s.title}
              {s.where && <span className="text-muted-foreground">{` · ${s.where}`}</span>}
            </>
          );
          return (
            <li key={s.n} className="flex gap-1">
              <span className="tabular-nums">{`${s.n}.`}</span>
              <span>
                {s.href ? (
                  <button type="button" className="underline" onClick={() => navigate(s.href!)}>
                    {head}
                  </button>
                ) : (
                  head
                )}
                {s.quote && <span className="line-clamp-2 block text-muted-foreground">{s.quote}</span>}
              </span>
            </li>
          );
        })}
      </ol>
    </section>
  );
}

function Proposal({ m, source }: { m: ProposalMessage; source: TranscriptSource }) {
  const question = source.proposalQuestion(m.proposal);
  const accept = () =>
    source.acceptProposal(m.proposal.id).then((href) => {
      if (typeof href === 'string' && href) source.navigate(href);
    });
  if (m.state === 'dismissed')
    return <p className="text-xs text-muted-foreground">{`Not now: ${question}`}</p>;
  if (m.state === 'done') return <p className="text-sm">{m.result ?? question.replace(/\?$/, '')}</p>;
  if (m.error)
    return (
      <div role="alert" className="rounded-lg border border-red-500/40 p-3 text-sm">
        <p className="font-medium">That didn't work</p>
        <p>{m.error}</p>
        <div className="mt-2 flex gap-2">
          <Button size="sm" variant="outline" onClick={() => void accept()}>
            Try again
          </Button>
          <Button size="sm" variant="ghost" onClick={() => source.dismissProposal(m.proposal.id)}>
            Not now
          </Button>
        </div>
      </div>
    );
  const busy = m.state === 'working';
  return (
    <div
      className="rounded-lg border border-border p-3 text-sm"
      aria-busy={busy}
      data-proposal={m.proposal.id}
    >
      <p className="font-medium">{question}</p>
      {m.proposal.why && <p className="text-muted-foreground">{m.proposal.why}</p>}
      <div className="mt-2 flex gap-2">
        <Button size="sm" variant="outline" disabled={busy} onClick={() => void accept()}>
          {source.proposalYes?.(m.proposal) ?? 'Yes, do it'}
        </Button>
        <Button
          size="sm"
          variant="ghost"
          disabled={busy}
          onClick={() => source.dismissProposal(m.proposal.id)}
        >
          Not now
        </Button>
      </div>
    </div>
  );
}

function Failure({ m, source }: { m: ErrorMessage; source: TranscriptSource }) {
  if (isSetupProblem(m.text)) {
    const title = m.text.startsWith(notInDesktopText)
      ? `Setup needs the Lumora ${words.desktopApp}`
      : 'Vessa is not set up yet';
    return (
      <div role="note" className="rounded-lg border border-border p-3 text-sm">
        <p className="font-medium">{title}</p>
        <p>{m.text}</p>
      </div>
    );
  }
  if (m.code === 'ai_off')
    return (
      <div role="note" className="rounded-lg border border-border p-3 text-sm">
        <p className="font-medium">Not sent</p>
        <p>{m.text}</p>
        <Button size="sm" variant="link" onClick={() => source.navigate(paths.settings('ai'))}>
          AI settings
        </Button>
      </div>
    );
  return (
    <div role="alert" className="rounded-lg border border-red-500/40 p-3 text-sm">
      <p className="font-medium">{m.cutOff ? 'That reply stopped part way' : "Couldn't get an answer"}</p>
      <p>{m.text}</p>
    </div>
  );
}

export function ChatTranscript({
  source,
  compact = false,
  from = 0,
}: {
  source: TranscriptSource;
  compact?: boolean;
  from?: number;
}) {
  const messages = source.chat;
  const lastAi = messages.reduce((at, m, i) => (m.role === 'ai' ? i : at), -1);
  const streamingAnswer = messages.some((m) => m.role === 'ai' && m.streaming);
  return (
    <div className="flex flex-col gap-4" data-transcript>
      {messages.map((m, i) => {
        if (i < from) return null;
        switch (m.role) {
          case 'user':
            return <Question key={i} m={m} index={i} source={source} compact={compact} />;
          case 'ai':
            return <Answer key={i} m={m} index={i} last={i === lastAi} source={source} compact={compact} />;
          case 'proposal':
            return <Proposal key={i} m={m} source={source} />;
          case 'error':
            return <Failure key={i} m={m} source={source} />;
        }
      })}
      {source.pending && !streamingAnswer && (
        <div
          className="flex items-center gap-2"
          role="status"
          aria-live="polite"
          data-pending={source.pending.state}
        >
          <VessaAvatar size={28} state="thinking" />
          <ThinkingLines first={source.pending.label} />
        </div>
      )}
    </div>
  );
}
