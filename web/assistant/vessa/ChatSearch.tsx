// The rail's search over the chats and projects: Cmd+F or Ctrl+F, arrow keys, Enter and Escape.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Input } from '../../ui';
import type { ChatSummary } from '../chats/chats';
import { searchChats, type ChatSearchResult } from '../chats/history';
import type { Project } from '../chats/projects';
import { isFindKey, resultAfterKey, searchStatus } from './search';

export interface ChatSearchProps {
  chats: readonly ChatSummary[];
  projects: readonly Project[];
  /** While an answer is pending, chats do not open. */
  pending: boolean;
  onChat: (chat: ChatSummary) => void;
  onProject: (project: Project) => void;
}

export function ChatSearch({ chats, projects, pending, onChat, onProject }: ChatSearchProps) {
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(-1);
  const field = useRef<HTMLInputElement>(null);
  const results = useMemo(() => searchChats(chats, projects, query), [chats, projects, query]);
  const searching = query.replace(/\s+/g, ' ').trim().length >= 2;

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (!isFindKey(e)) return;
      e.preventDefault();
      field.current?.focus();
      field.current?.select();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const open = (r: ChatSearchResult) => {
    if (r.kind === 'chat') {
      if (pending) return;
      onChat(r.chat);
    } else onProject(r.project);
    setQuery('');
    setActive(-1);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      if (query) {
        setQuery('');
        setActive(-1);
      } else field.current?.blur();
      return;
    }
    if (e.key === 'Enter') {
      const r = results[active] ?? (results.length === 1 ? results[0] : undefined);
      if (r) {
        e.preventDefault();
        open(r);
      }
      return;
    }
    const next = resultAfterKey(active, results.length, e.key);
    if (next === null) return;
    e.preventDefault();
    setActive(next);
  };

  const chatResults = results.filter((r) => r.kind === 'chat');
  const projectResults = results.filter((r) => r.kind === 'project');
  const optionId = (r: ChatSearchResult) => `vessa-search-${r.id.replace(/[^\w-]/g, '_')}`;
  const option = (r: ChatSearchResult) => {
    const i = results.indexOf(r);
    return (
      <li
        key={r.id}
        id={optionId(r)}
        role="option"
        aria-selected={i === active}
        aria-disabled={r.kind === 'chat' && pending ? true : undefined}
        data-result={r.id}
        className="cursor-pointer rounded px-2 py-1 text-sm aria-selected:bg-hover"
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => open(r)}
      >
        <span className="block truncate text-ink">{r.kind === 'chat' ? r.chat.title : r.project.name}</span>
        <span className="block truncate text-xs text-ink-3">
          {r.kind === 'chat' ? `${r.project ?? 'Not in a project'} · ${r.when}` : r.when}
        </span>
      </li>
    );
  };

  return (
    <div className="flex flex-col gap-1">
      <Input
        ref={field}
        type="search"
        aria-label="Search chats"
        placeholder="Search chats"
        role="combobox"
        aria-expanded={searching}
        aria-controls="vessa-search-results"
        aria-activedescendant={results[active] ? optionId(results[active]) : undefined}
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setActive(-1);
        }}
        onKeyDown={onKeyDown}
      />
      {searching ? (
        <div className="flex flex-col gap-1">
          <ul id="vessa-search-results" role="listbox" aria-label="Search results" className="flex flex-col">
            {chatResults.length ? (
              <li role="presentation" className="type-label px-2 pt-1 text-ink-3">
                Chats
              </li>
            ) : null}
            {chatResults.map(option)}
            {projectResults.length ? (
              <li role="presentation" className="type-label px-2 pt-1 text-ink-3">
                Projects
              </li>
            ) : null}
            {projectResults.map(option)}
          </ul>
          <p role="status" className="px-2 text-xs text-ink-3">
            {searchStatus(results.length)}
          </p>
        </div>
      ) : null}
    </div>
  );
}
