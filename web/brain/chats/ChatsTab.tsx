// The Chats tab: every saved conversation, searched, resumed in Vessa's page or deleted.
import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { Badge, Button, EmptyState, Input, Section } from '../../ui';
import {
  deleteChat,
  filterChats,
  listChats,
  readChat,
  searchChatsFull,
  type ChatSummary,
} from '../../assistant/chats/chats';
import { relativeTime, searchWords } from '../../assistant/chats/history';
import { useIncognito } from '../../assistant/chats/incognito';
import { SkeletonRows } from '../../assistant/panel/controls';
import { useAssistantOptional } from '../../assistant/controller';
import { paths } from '../../shell/paths';
import { messageOf } from '../../lib/errorText';

const searchPauseMs = 250;

function useChats(hasVault: boolean) {
  const [chats, setChats] = useState<ChatSummary[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    if (!hasVault) return;
    let live = true;
    setError(null);
    listChats().then(
      (list) => live && setChats(list),
      (e) => live && setError(messageOf(e, () => 'The Chats folder could not be listed.')),
    );
    return () => {
      live = false;
    };
  }, [hasVault, attempt]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  return { chats, error, reload };
}

/** The quick match at once, then the full search of the saved text after a pause. */
function useChatSearch(chats: readonly ChatSummary[] | null, query: string) {
  const [full, setFull] = useState<{ query: string; chats: ChatSummary[] } | null>(null);
  const words = searchWords(query);
  const key = words.join(' ');
  useEffect(() => {
    if (!key) return;
    let live = true;
    const timer = setTimeout(() => {
      searchChatsFull(key).then(
        (found) => live && setFull({ query: key, chats: found }),
        () => undefined,
      );
    }, searchPauseMs);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [key, chats]);
  if (!chats) return null;
  if (!key) return chats;
  return full?.query === key ? full.chats : filterChats(chats, key);
}

export function savingLine(incognito: boolean, blocked: boolean, offRecord: boolean): string {
  if (incognito)
    return blocked
      ? 'Incognito is on. This conversation was not saved. Turn it off to keep the next one.'
      : 'Incognito is on, so nothing from this chat reaches your notes.';
  if (offRecord)
    return 'Incognito was on during this conversation, so it stays unsaved. The next one is saved to Chats in your notes folder.';
  return 'Chats are saved to Chats in your notes folder and can be distilled to one memory note.';
}

const messages = (n: number) => `${n} ${n === 1 ? 'message' : 'messages'}`;

export function ChatsTab({ hasVault }: { hasVault: boolean }) {
  const navigate = useNavigate();
  const incognito = useIncognito();
  const api = useAssistantOptional();
  const openNow = (chat: ChatSummary) => (api?.conversationId === chat.id ? ', open now' : '');
  const { chats, error, reload } = useChats(hasVault);
  const [query, setQuery] = useState('');
  const [asking, setAsking] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const shown = useChatSearch(chats, query);

  if (!hasVault)
    return (
      <EmptyState
        title="No chats yet"
        body="Choose your notes folder in Settings to keep your chat history."
      />
    );

  const resume = async (chat: ChatSummary) => {
    setFailure(null);
    try {
      if (!(await readChat(chat.id))) throw new Error('That chat is no longer in your Chats folder.');
      navigate(paths.vessa(null, chat.id));
    } catch (e) {
      setFailure(messageOf(e, () => 'The chat could not be opened.'));
    }
  };
  const remove = async (chat: ChatSummary) => {
    setFailure(null);
    try {
      await deleteChat(chat.id);
      setAsking(null);
      reload();
    } catch (e) {
      setFailure(messageOf(e, () => 'The chat could not be deleted.'));
    }
  };

  const newest = chats?.[0] ?? null;
  const searching = searchWords(query).length > 0;

  return (
    <div className="flex flex-col gap-4">
      <p className="text-sm text-ink-2">{savingLine(incognito, !!api?.incognitoBlocked, !!api?.offRecord)}</p>
      {failure ? (
        <p role="alert" className="text-sm text-danger">
          {failure}
        </p>
      ) : null}
      {newest ? (
        <Section
          title="Pick up where you left off"
          action={
            <Button size="sm" onClick={() => void resume(newest)}>
              Resume
            </Button>
          }
        >
          <p className="text-ink">{newest.title}</p>
          {newest.preview ? <p className="text-sm text-ink-2">{newest.preview}</p> : null}
          <p className="text-sm text-ink-3">
            {messages(newest.turns)}, {relativeTime(newest.updated)}
            {openNow(newest)}
          </p>
        </Section>
      ) : null}
      <Input
        aria-label="Search your chats"
        placeholder="Search your chats"
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      <Section
        title="All chats"
        meta={
          shown && chats
            ? searching
              ? `${shown.length} of ${chats.length}`
              : String(shown.length)
            : undefined
        }
        flush
      >
        {error ? (
          <div role="alert" className="flex flex-col items-start gap-2 p-4">
            <p>Chat history could not be read</p>
            <p className="text-sm text-ink-2">{error}</p>
            <Button variant="outline" size="sm" onClick={reload}>
              Retry
            </Button>
          </div>
        ) : !shown ? (
          <SkeletonRows className="p-4" />
        ) : chats?.length === 0 ? (
          <EmptyState
            title="No chats yet"
            body="Ask Vessa something and the conversation is filed in Chats in your notes folder."
            action={
              <Button variant="outline" size="sm" onClick={() => navigate(paths.vessa())}>
                Open Vessa
              </Button>
            }
          />
        ) : shown.length === 0 ? (
          <EmptyState title="No matches" body="No chat matches that search." />
        ) : (
          <>
            {incognito ? (
              <p className="px-4 pt-3 text-sm text-ink-3">
                Deleting is also a change to your vault, so it waits until incognito is off.
              </p>
            ) : null}
            <table className="w-full text-sm">
              <thead className="text-left text-ink-3">
                <tr>
                  <th className="px-4 py-2 font-normal">Chat</th>
                  <th className="px-2 py-2 font-normal">Unit</th>
                  <th className="px-2 py-2 font-normal">Messages</th>
                  <th className="px-2 py-2 font-normal">Updated</th>
                  <th className="px-4 py-2 font-normal">
                    <span className="sr-only">Actions</span>
                  </th>
                </tr>
              </thead>
              <tbody>
                {shown.map((c) => (
                  <tr
                    key={c.id}
                    data-chat={c.id}
                    className="cursor-pointer border-t border-line hover:bg-hover"
                    onClick={() => void resume(c)}
                  >
                    <td className="px-4 py-2">
                      <p className="text-ink">{c.title}</p>
                      {c.preview ? <p className="line-clamp-1 text-ink-2">{c.preview}</p> : null}
                    </td>
                    <td className="px-2 py-2">
                      <span className="flex gap-1">
                        {c.units.slice(0, 2).map((u) => (
                          <Badge key={u}>{u}</Badge>
                        ))}
                      </span>
                    </td>
                    <td className="num px-2 py-2">{c.turns}</td>
                    <td className="px-2 py-2 text-ink-2">
                      {relativeTime(c.updated)}
                      {openNow(c)}
                    </td>
                    <td className="px-4 py-2" onClick={(e) => e.stopPropagation()}>
                      {asking === c.id ? (
                        <span className="flex gap-1" role="group" aria-label={`Delete ${c.title}?`}>
                          <Button variant="destructive-solid" size="sm" onClick={() => void remove(c)}>
                            Delete
                          </Button>
                          <Button variant="outline" size="sm" onClick={() => setAsking(null)}>
                            Keep
                          </Button>
                        </span>
                      ) : (
                        <span className="flex gap-1">
                          <Button variant="ghost" size="sm" onClick={() => void resume(c)}>
                            Resume
                          </Button>
                          <Button
                            variant="ghost"
                            size="sm"
                            disabled={incognito}
                            onClick={() => setAsking(c.id)}
                          >
                            Delete
                          </Button>
                        </span>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </>
        )}
      </Section>
    </div>
  );
}
