// The Memory tab: one memory note per conversation, read, edited and deleted.
import { useCallback, useEffect, useState } from 'react';
import { Badge, Button, EmptyState, Input, Section } from '../../ui';
import {
  deleteMemory,
  editMemory,
  listMemories,
  maxEstablished,
  maxOpenThreads,
  type MemoryNote,
} from '../../assistant/memory/notes';
import { useIncognito } from '../../assistant/chats/incognito';
import { SkeletonRows } from '../../assistant/panel/controls';
import { useAssistantOptional, type AssistantApi } from '../../assistant/controller';
import { turnsForSaving } from '../../assistant/controller/transcript';
import { distilChat } from '../../assistant/memory/distil';
import { incognitoText } from '../../assistant/memory/errors';
import { useStudyView } from '../../shell/studyView';
import { messageOf } from '../../lib/errorText';

/** One point per line: bullets removed, blank lines dropped, at most `max`. */
export function pointLines(text: string, max: number): string[] {
  return text
    .split('\n')
    .map((l) => l.replace(/^\s*(?:[-*•]|\d+[.)])\s+/, '').trim())
    .filter(Boolean)
    .slice(0, max);
}

function MemoryEditor({
  memory,
  onSaved,
  onCancel,
}: {
  memory: MemoryNote;
  onSaved: () => void;
  onCancel: () => void;
}) {
  const [topic, setTopic] = useState(memory.topic);
  const [established, setEstablished] = useState(memory.established.join('\n'));
  const [threads, setThreads] = useState(memory.openThreads.join('\n'));
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setError(null);
    try {
      await editMemory({
        ...memory,
        topic,
        established: pointLines(established, maxEstablished),
        openThreads: pointLines(threads, maxOpenThreads),
      });
      onSaved();
    } catch (e) {
      setError(messageOf(e, () => 'The memory could not be saved.'));
    }
  };
  const id = `memory-${memory.id}`;
  return (
    <form
      className="flex flex-col gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <label htmlFor={`${id}-topic`} className="text-sm">
        Topic
      </label>
      <Input id={`${id}-topic`} value={topic} onChange={(e) => setTopic(e.target.value)} />
      <label htmlFor={`${id}-points`} className="text-sm">
        What was established
      </label>
      <textarea
        id={`${id}-points`}
        rows={5}
        className="rounded border border-line bg-surface p-2 text-sm"
        value={established}
        onChange={(e) => setEstablished(e.target.value)}
      />
      <label htmlFor={`${id}-threads`} className="text-sm">
        Open threads
      </label>
      <textarea
        id={`${id}-threads`}
        rows={3}
        className="rounded border border-line bg-surface p-2 text-sm"
        value={threads}
        onChange={(e) => setThreads(e.target.value)}
      />
      {error ? (
        <p role="alert" className="text-sm text-danger">
          {error}
        </p>
      ) : null}
      <div className="flex gap-2">
        <Button type="submit" size="sm">
          Save
        </Button>
        <Button type="button" variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </form>
  );
}

const plural = (n: number, one: string) => `${n} ${one}${n === 1 ? '' : 's'}`;

/** The memory drafted from the open chat, and saving it as one memory note. */
function DistilSection({ api, onSaved }: { api: AssistantApi | null; onSaved: () => void }) {
  const { units } = useStudyView();
  const [said, setSaid] = useState<{ text: string; failed: boolean } | null>(null);
  const turns = api ? turnsForSaving(api.chat) : [];
  if (!api || turns.length < 2)
    return (
      <Section title="Distil this conversation" meta="No chat open">
        <EmptyState
          size="sm"
          title="Nothing to distil yet"
          body="Ask Vessa something first, then distil what it settled into one memory note."
        />
      </Section>
    );
  const draft = distilChat(
    turns,
    units.map((u) => u.code),
    api.conversationId,
  );
  const save = async () => {
    try {
      const note = await api.saveCurrentMemory();
      setSaid({ text: `Saved as \u201c${note.topic}\u201d`, failed: false });
      onSaved();
    } catch (e) {
      setSaid({ text: messageOf(e, () => 'The memory could not be saved.'), failed: true });
    }
  };
  return (
    <Section
      title="Distil this conversation"
      meta={plural(api.chat.filter((m) => m.role === 'user' || m.role === 'ai').length, 'message')}
      action={
        <Button
          size="sm"
          disabled={api.incognito}
          title={api.incognito ? incognitoText : undefined}
          onClick={() => void save()}
        >
          Save memory
        </Button>
      }
    >
      <div className="flex flex-col gap-2" data-memory-draft>
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="font-medium text-ink">{draft.topic}</h3>
          {draft.units.map((u) => (
            <Badge key={u}>{u}</Badge>
          ))}
          <span className="text-sm text-ink-3">
            {draft.turns} turns in, {draft.established.length} points out
          </span>
        </div>
        {draft.established.length ? (
          <ul className="list-disc ps-5 text-sm">
            {draft.established.map((p) => (
              <li key={p}>{p}</li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-ink-2">Nothing in this conversation reads as settled yet.</p>
        )}
        {api.incognito ? <p className="text-sm text-ink-3">{incognitoText}</p> : null}
        {said ? (
          <p role={said.failed ? 'alert' : 'status'} className="text-sm text-ink-2">
            {said.text}
          </p>
        ) : null}
      </div>
    </Section>
  );
}

export function MemoryTab({ hasVault }: { hasVault: boolean }) {
  const incognito = useIncognito();
  const api = useAssistantOptional();
  const cited = new Set(api?.citedMemories.map((m) => m.id) ?? []);
  const [memories, setMemories] = useState<MemoryNote[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [editing, setEditing] = useState<string | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);

  useEffect(() => {
    if (!hasVault) return;
    let live = true;
    setError(null);
    listMemories().then(
      (list) => live && setMemories(list),
      (e) => live && setError(messageOf(e, () => 'The Memory folder could not be listed.')),
    );
    return () => {
      live = false;
    };
  }, [hasVault, attempt]);

  if (!hasVault)
    return (
      <EmptyState
        title="No memories yet"
        body="Choose your notes folder in Settings to keep one memory note per conversation."
      />
    );

  const remove = async (id: string) => {
    setFailure(null);
    try {
      await deleteMemory(id);
      setAsking(null);
      reload();
    } catch (e) {
      setFailure(messageOf(e, () => 'The memory could not be deleted.'));
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <DistilSection api={api} onSaved={reload} />
      <Section title="Saved memories" meta={memories ? String(memories.length) : undefined}>
        {failure ? (
          <p role="alert" className="text-sm text-danger">
            {failure}
          </p>
        ) : null}
        {error ? (
          <div role="alert" className="flex flex-col items-start gap-2">
            <p>Memory could not be read</p>
            <p className="text-sm text-ink-2">{error}</p>
            <Button variant="outline" size="sm" onClick={reload}>
              Retry
            </Button>
          </div>
        ) : !memories ? (
          <SkeletonRows />
        ) : memories.length === 0 ? (
          <EmptyState
            size="sm"
            title="No memories yet"
            body="Distil a conversation above and it is filed in Memory in your notes folder."
          />
        ) : (
          <ul className="flex flex-col gap-4">
            {memories.map((m) => (
              <li key={m.id} data-memory={m.id} className="flex flex-col gap-1 border-b border-line pb-3">
                {editing === m.id ? (
                  <MemoryEditor
                    memory={m}
                    onCancel={() => setEditing(null)}
                    onSaved={() => {
                      setEditing(null);
                      reload();
                    }}
                  />
                ) : (
                  <>
                    <div className="flex flex-wrap items-center gap-2">
                      <h3 className="font-medium text-ink">{m.topic}</h3>
                      {m.units.map((u) => (
                        <Badge key={u}>{u}</Badge>
                      ))}
                      {cited.has(m.id) ? <Badge variant="action">Cited in this chat</Badge> : null}
                      <span className="text-sm text-ink-3">{m.turns} turns</span>
                    </div>
                    {m.established.length ? (
                      <ul className="list-disc ps-5 text-sm">
                        {m.established.map((p) => (
                          <li key={p}>{p}</li>
                        ))}
                      </ul>
                    ) : (
                      <p className="text-sm text-ink-2">Nothing was settled in that conversation.</p>
                    )}
                    {m.openThreads.length ? (
                      <>
                        <p className="text-sm text-ink-3">Open threads</p>
                        <ul className="list-disc ps-5 text-sm">
                          {m.openThreads.map((p) => (
                            <li key={p}>{p}</li>
                          ))}
                        </ul>
                      </>
                    ) : null}
                    <p className="font-mono text-xs text-ink-3">{m.id}</p>
                    {asking === m.id ? (
                      <div
                        role="alertdialog"
                        aria-label="Delete this memory?"
                        className="flex items-center gap-2"
                      >
                        <span className="text-sm">Delete this memory?</span>
                        <Button variant="destructive-solid" size="sm" onClick={() => void remove(m.id)}>
                          Delete
                        </Button>
                        <Button variant="outline" size="sm" onClick={() => setAsking(null)}>
                          Keep
                        </Button>
                      </div>
                    ) : (
                      <div className="flex gap-2">
                        <Button
                          variant="ghost"
                          size="sm"
                          disabled={incognito}
                          onClick={() => setEditing(m.id)}
                        >
                          Edit
                        </Button>
                        <Button
                          variant="ghost"
                          size="sm"
                          disabled={incognito}
                          onClick={() => setAsking(m.id)}
                        >
                          Delete
                        </Button>
                      </div>
                    )}
                  </>
                )}
              </li>
            ))}
          </ul>
        )}
      </Section>
    </div>
  );
}
