// The Vessa page's rail: new chat, projects, recent chats in their groups, search and incognito.
import { useState } from 'react';
import {
  FolderPlus,
  MessageSquarePlus,
  PanelLeftClose,
  PanelLeftOpen,
  Pin,
  PinOff,
  Pencil,
  Trash2,
} from 'lucide-react';
import { Button, IconButton, Input, OnOffControl } from '../../ui';
import type { ChatSummary } from '../chats/chats';
import { chatGroups } from '../chats/history';
import type { Project } from '../chats/projects';
import type { AssistantApi } from '../controller';
import { ChatSearch } from './ChatSearch';

export interface VessaRailProps {
  api: AssistantApi;
  open: boolean;
  onOpen: (open: boolean) => void;
  onNewChat: () => void;
  onChat: (chat: ChatSummary) => void;
  onProject: (project: Project) => void;
  onNewProject: () => void;
  onEditProject: (project: Project) => void;
}

export function incognitoLine(incognito: boolean, offRecord: boolean): string {
  if (incognito) return 'Nothing from this chat is saved or remembered.';
  if (offRecord) return 'This chat stays off the record. New chats are kept in your notes and remembered.';
  return 'Chats are kept in your notes and remembered.';
}

const nameShowsUnit = (p: Project) => !!p.unit && p.name.toUpperCase().startsWith(p.unit);

export function VessaRail(props: VessaRailProps) {
  const { api, open, onOpen, onNewChat, onNewProject } = props;
  const pending = api.busy;
  if (!open)
    return (
      <nav
        aria-label="Chats and projects"
        className="flex flex-col items-center gap-1 py-3"
        data-rail="closed"
      >
        <IconButton label="Show chats and projects" onClick={() => onOpen(true)}>
          <PanelLeftOpen />
        </IconButton>
        <IconButton label="New chat" disabled={pending} onClick={onNewChat}>
          <MessageSquarePlus />
        </IconButton>
        <IconButton label="New project" onClick={onNewProject}>
          <FolderPlus />
        </IconButton>
      </nav>
    );
  return (
    <nav aria-label="Chats and projects" className="flex h-full flex-col gap-3 p-3" data-rail="open">
      <div className="flex items-center gap-1">
        <Button size="sm" className="flex-1" disabled={pending} onClick={onNewChat}>
          New chat
        </Button>
        <IconButton label="Hide chats and projects" onClick={() => onOpen(false)}>
          <PanelLeftClose />
        </IconButton>
      </div>
      <ChatSearch
        chats={api.history}
        projects={api.projects}
        pending={pending}
        onChat={props.onChat}
        onProject={props.onProject}
      />
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto">
        <RailProjects {...props} />
        <RailChats {...props} />
      </div>
      <div className="flex flex-col gap-1 border-t border-line pt-3">
        <div className="flex items-center gap-2">
          <span className="text-sm text-ink">Incognito</span>
          <OnOffControl
            size="sm"
            className="ms-auto"
            label="Incognito"
            on={api.incognito}
            onChange={(on) => api.setIncognito(on)}
          />
        </div>
        <p className="text-xs text-ink-3" data-incognito-line>
          {incognitoLine(api.incognito, api.offRecord)}
        </p>
      </div>
    </nav>
  );
}

function RailProjects({ api, onProject, onNewProject, onEditProject }: VessaRailProps) {
  return (
    <section aria-label="Projects" className="flex flex-col gap-1">
      <div className="flex items-center">
        <h2 className="type-label text-ink-3">Projects</h2>
        <IconButton label="New project" size="icon-xs" className="ms-auto" onClick={onNewProject}>
          <FolderPlus />
        </IconButton>
      </div>
      {api.projectsError ? (
        <p role="alert" className="text-sm text-danger">
          {api.projectsError}
        </p>
      ) : api.projects.length === 0 ? (
        <p className="text-sm text-ink-3">
          A project keeps chats, files and instructions together in one folder.
        </p>
      ) : (
        <ul className="flex flex-col">
          {api.projects.map((p) => (
            <li
              key={p.id}
              data-project={p.id}
              aria-current={api.project?.id === p.id ? 'true' : undefined}
              className="group flex items-center gap-1 rounded aria-[current]:bg-hover"
            >
              <button
                type="button"
                className="min-w-0 flex-1 truncate px-2 py-1 text-left text-sm text-ink"
                onClick={() => onProject(p)}
              >
                {p.name}
                {p.unit && !nameShowsUnit(p) ? (
                  <span className="ms-1 text-xs text-ink-3">{p.unit}</span>
                ) : null}
              </button>
              <IconButton label={`Edit ${p.name}`} size="icon-xs" onClick={() => onEditProject(p)}>
                <Pencil />
              </IconButton>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function RailChats({ api, onChat }: VessaRailProps) {
  const [renaming, setRenaming] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const run = (work: Promise<unknown>) =>
    work.then(
      () => setFailure(null),
      (e: unknown) => setFailure(e instanceof Error ? e.message : String(e)),
    );
  const groups = chatGroups(api.history, api.projects);
  return (
    <section aria-label="Recent chats" className="flex flex-col gap-1">
      <h2 className="type-label text-ink-3">Recent chats</h2>
      {failure ? (
        <p role="alert" className="text-sm text-danger">
          {failure}
        </p>
      ) : null}
      {api.historyError ? (
        <div role="alert" className="flex flex-col items-start gap-1">
          <p className="text-sm">Your chats could not be read.</p>
          <Button variant="outline" size="sm" onClick={() => void api.refreshHistory()}>
            Retry
          </Button>
        </div>
      ) : groups.length === 0 ? (
        <p className="text-sm text-ink-3">Your chats appear here once you ask Vessa something.</p>
      ) : (
        groups.map((g) => (
          <div key={g.key} data-group={g.key} className="flex flex-col">
            <h3 className="px-2 pt-1 text-xs text-ink-3">{g.label}</h3>
            <ul className="flex flex-col">
              {g.chats.map((c) => (
                <li
                  key={c.id}
                  data-chat={c.id}
                  aria-current={api.conversationId === c.id ? 'true' : undefined}
                  className="group flex flex-col rounded aria-[current]:bg-hover"
                >
                  {renaming === c.id ? (
                    <RenameField
                      title={c.title}
                      onDone={(name) => {
                        setRenaming(null);
                        if (name !== null) void run(api.renameChat(c.id, name));
                      }}
                    />
                  ) : (
                    <div className="flex items-center gap-0.5">
                      <button
                        type="button"
                        disabled={api.busy}
                        className="min-w-0 flex-1 truncate px-2 py-1 text-left text-sm text-ink"
                        onClick={() => onChat(c)}
                      >
                        {c.title}
                      </button>
                      <IconButton
                        size="icon-xs"
                        label={`${c.pinned ? 'Unpin' : 'Pin'} ${c.title}`}
                        onClick={() => void run(api.pinChat(c.id, !c.pinned))}
                      >
                        {c.pinned ? <PinOff /> : <Pin />}
                      </IconButton>
                      <IconButton
                        size="icon-xs"
                        label={`Rename ${c.title}`}
                        onClick={() => setRenaming(c.id)}
                      >
                        <Pencil />
                      </IconButton>
                      <IconButton
                        size="icon-xs"
                        label={`Delete ${c.title}`}
                        onClick={() => setDeleting(c.id)}
                      >
                        <Trash2 />
                      </IconButton>
                    </div>
                  )}
                  {deleting === c.id ? (
                    <div
                      role="alertdialog"
                      aria-label={`Delete ${c.title}?`}
                      className="flex flex-col gap-1 px-2 pb-2"
                    >
                      <p className="text-sm">{`Delete "${c.title}"? Its artifacts go with it.`}</p>
                      <span className="flex gap-1">
                        <Button
                          variant="destructive-solid"
                          size="sm"
                          disabled={api.incognito}
                          title={api.incognito ? 'Deleting waits until incognito is off' : undefined}
                          onClick={() => {
                            setDeleting(null);
                            void run(api.removeChat(c.id));
                          }}
                        >
                          Delete
                        </Button>
                        <Button variant="outline" size="sm" onClick={() => setDeleting(null)}>
                          Keep
                        </Button>
                      </span>
                    </div>
                  ) : null}
                </li>
              ))}
            </ul>
          </div>
        ))
      )}
    </section>
  );
}

/** An inline name field: Enter keeps a changed, non-empty name; Escape or leaving cancels. */
function RenameField({ title, onDone }: { title: string; onDone: (name: string | null) => void }) {
  const [value, setValue] = useState(title);
  return (
    <Input
      autoFocus
      aria-label={`Rename ${title}`}
      maxLength={80}
      value={value}
      onChange={(e) => setValue(e.target.value)}
      onBlur={() => onDone(null)}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          onDone(null);
        } else if (e.key === 'Enter') {
          e.preventDefault();
          const name = value.trim();
          onDone(name && name !== title ? name : null);
        }
      }}
    />
  );
}
