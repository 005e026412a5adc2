// The Vessa page: the rail of projects and chats, the conversation, and the side panel beside it.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { Button, cn } from '../../ui';
import { useZazOptional } from '../../study/data/ZazProvider';
import { noAiHiddenText, readPanelWidth, readRailOpen, saveRailOpen } from '../../shell/assistantPrefs';
import { useStudyView } from '../../shell/studyView';
import { paths } from '../../shell/paths';
import { artifactSaveTarget } from '../artifacts/save';
import type { ChatSummary } from '../chats/chats';
import { relativeTime } from '../chats/history';
import { listProjects, type Project } from '../chats/projects';
import { useAssistant, type AssistantApi } from '../controller';
import { useAiPolicy } from '../policy';
import { ProjectHeader } from '../panel/controls';
import { SidePanel, type PanelDocument, type PanelView } from '../panel/SidePanel';
import {
  isNarrowPage,
  panelAfterRailOpens,
  panelMaxWidth,
  panelWidthFor,
  railAfterPanelOpens,
  railWidth,
  shownView,
  viewAfterLeavingProject,
  viewAfterNewChat,
} from './layout';
import { ProjectForm } from './ProjectForm';
import { ProjectOverview } from './ProjectOverview';
import { VessaRail } from './VessaRail';

/** The marker on each control that opens the panel, so focus can go back to it on closing. */
const openerMark = 'data-opens-panel';

const openerOf = (): string | null =>
  document.activeElement instanceof HTMLElement
    ? (document.activeElement.closest(`[${openerMark}]`)?.getAttribute(openerMark) ?? null)
    : null;

function asPanelDocument(doc: unknown): PanelDocument | null {
  if (!doc || typeof doc !== 'object') return null;
  const d = doc as Partial<PanelDocument>;
  return typeof d.name === 'string' ? { name: d.name, source: d.source ?? null, loading: !!d.loading } : null;
}

/** The width of the element, following resizes; the window's before the first measure. */
function useWidth() {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(() => window.innerWidth);
  useLayoutEffect(() => {
    const el = ref.current;
    const measure = () => setWidth(el && el.clientWidth > 0 ? el.clientWidth : window.innerWidth);
    measure();
    if (typeof ResizeObserver === 'undefined' || !el) {
      window.addEventListener('resize', measure);
      return () => window.removeEventListener('resize', measure);
    }
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  return { ref, width };
}

const plural = (n: number, one: string, many: string) => (n === 1 ? `1 ${one}` : `${n} ${many}`);

export interface VessaPageProps {
  /** The conversation in the middle, with its chat box. */
  conversation: ReactNode;
}

/** The page, or in No-AI mode a word that Vessa is hidden on the way to Today. */
export function VessaPage({ conversation }: VessaPageProps) {
  const { noAi } = useAiPolicy();
  const navigate = useNavigate();
  const zaz = useZazOptional();
  useEffect(() => {
    if (!noAi) return;
    zaz?.toast(noAiHiddenText);
    navigate(paths.today(), { replace: true });
    // Only the mode decides; the toast is a side effect of leaving.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [noAi, navigate]);
  if (noAi)
    return (
      <p role="status" className="p-6 text-md text-ink-2">
        {noAiHiddenText}
      </p>
    );
  return <VessaLayout conversation={conversation} />;
}

function VessaLayout({ conversation }: VessaPageProps) {
  const api = useAssistant() as AssistantApi;
  const { units } = useStudyView();
  const [params, setParams] = useSearchParams();
  const { ref, width: pageWidth } = useWidth();
  const [railOpen, setRailOpenState] = useState(readRailOpen);
  const [storedWidth, setStoredWidth] = useState(readPanelWidth);
  const [view, setView] = useState<PanelView | null>(null);
  const [file, setFile] = useState<{ name: string; path: string } | null>(null);
  const [form, setForm] = useState<{ project: Project | null } | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const narrow = isNarrowPage(pageWidth);

  const setRailOpen = useCallback(
    (open: boolean) => {
      setRailOpenState(open);
      saveRailOpen(open);
      if (open && !panelAfterRailOpens(true, pageWidth)) setView(null);
    },
    [pageWidth],
  );
  const openView = useCallback(
    (next: PanelView) => {
      setView(next);
      if (!railAfterPanelOpens(railOpen, pageWidth)) {
        setRailOpenState(false);
        saveRailOpen(false);
      }
    },
    [railOpen, pageWidth],
  );

  // The address's project and chat are taken once, then left out of it.
  const wantProject = params.get('project');
  const wantChat = params.get('chat');
  const taken = useRef<string | null>(null);
  useEffect(() => {
    const key = wantProject || wantChat ? `${wantProject}|${wantChat}` : null;
    if (!key) taken.current = null;
    if (!key || taken.current === key) return;
    taken.current = key;
    const next = new URLSearchParams(params);
    next.delete('project');
    next.delete('chat');
    setParams(next, { replace: true });
    if (wantChat) void api.resume(wantChat);
    else if (wantProject)
      void listProjects().then(
        (list) => {
          const found = list.find((p) => p.id === wantProject);
          if (found) return api.enterProject(found);
        },
        () => undefined,
      );
  }, [wantProject, wantChat, params, setParams, api]);

  // The controller's requests to show an artifact or a document.
  const asked = api.openArtifact;
  const askedVersion = api.openVersion;
  useEffect(() => {
    if (asked) openView({ kind: 'artifact', id: asked });
    // Every request opens the panel, also for the artifact shown before.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [asked, askedVersion]);
  const doc = asPanelDocument(api.openDoc);
  const hasDoc = doc !== null;
  useEffect(() => {
    if (hasDoc) openView({ kind: 'doc' });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hasDoc]);

  // Another chat closes what belonged to the last one; entering or leaving a project moves the panel.
  const projectId = api.project?.id ?? null;
  const [seen, setSeen] = useState({ chat: api.conversationId, project: projectId });
  if (seen.chat !== api.conversationId || seen.project !== projectId) {
    setSeen({ chat: api.conversationId, project: projectId });
    let next = view;
    if (seen.project !== projectId) {
      next = projectId
        ? narrow
          ? viewAfterLeavingProject(next)
          : { kind: 'project' }
        : viewAfterLeavingProject(next);
      setFile(null);
    }
    if (seen.chat !== api.conversationId) next = viewAfterNewChat(next, !!projectId, pageWidth);
    if (next !== view) setView(next);
  }

  // The control that opened the panel may be drawn anew once it closes, so it is found by its marker.
  const opener = useRef<string | null>(null);
  const closing = useRef(false);
  const closePanel = useCallback(() => {
    closing.current = true;
    setView(null);
    api.setOpenArtifact(null);
    api.showDoc(null);
  }, [api]);
  useEffect(() => {
    if (!closing.current) return;
    closing.current = false;
    const back = opener.current
      ? document.querySelector<HTMLElement>(`[${openerMark}="${opener.current}"]`)
      : null;
    opener.current = null;
    (back ?? document.querySelector<HTMLElement>('[data-vessa-conversation] textarea'))?.focus();
  });

  const shown = shownView(view, {
    artifact: (id) => api.artifacts.some((a) => a.id === id),
    doc: doc !== null,
    project: api.project !== null,
  });
  const maxWidth = panelMaxWidth(pageWidth, railOpen);
  const panelWidth = panelWidthFor(storedWidth, pageWidth, railOpen);

  const newChat = () => void (api.project ? api.enterProject(null) : api.newChat());
  const openChat = (chat: ChatSummary) => void api.resume(chat.id);
  const openProject = (project: Project) => void api.enterProject(project);
  const openOverview = () => {
    opener.current = openerOf();
    openView({ kind: 'project' });
  };
  const openLatestArtifact = () => {
    const last = api.artifacts[api.artifacts.length - 1];
    if (!last) return;
    opener.current = openerOf();
    openView({ kind: 'artifact', id: last.id });
  };

  const onSaved = (project: Project, created: boolean) => {
    setForm(null);
    void api.refreshProjects();
    if (created) {
      setNotice(`Made ${project.name}`);
      void api.enterProject(project);
    } else setNotice(api.project?.id === project.id ? 'Saved. The next question uses it.' : 'Project saved');
  };
  const onRemoved = (project: Project) => {
    setForm(null);
    setNotice(`${project.name} is off Vessa's list. Its folder is still in your notes.`);
    void api.refreshProjects();
    if (api.project?.id === project.id) void api.enterProject(null);
  };

  const projectChats = api.project ? api.history.filter((c) => c.project === api.project!.id) : [];
  const emptyProjectChat = api.project !== null && api.chat.length === 0;

  return (
    <div ref={ref} className="flex h-[calc(100vh-var(--chrome-top,3rem))] min-h-0 w-full" data-vessa-page>
      <aside
        className="shrink-0 border-r border-line bg-surface transition-[width]"
        style={{ width: railWidth(railOpen) }}
      >
        <VessaRail
          api={api}
          open={railOpen}
          onOpen={setRailOpen}
          onNewChat={newChat}
          onChat={openChat}
          onProject={openProject}
          onNewProject={() => setForm({ project: null })}
          onEditProject={(project) => setForm({ project })}
        />
      </aside>
      <section className="flex min-w-0 flex-1 flex-col" aria-label="Conversation">
        <div className="flex min-h-12 items-center gap-2 border-b border-line px-4" data-title-row>
          {api.project ? (
            <>
              <Button variant="ghost" size="sm" onClick={() => void api.enterProject(api.project)}>
                {api.project.name}
              </Button>
              <span aria-hidden="true" className="text-ink-3">
                /
              </span>
            </>
          ) : null}
          <h1 className="truncate text-md text-ink">{api.title}</h1>
          <span className="ms-auto flex gap-1">
            {api.project ? (
              <Button variant="outline" size="sm" data-opens-panel="files" onClick={openOverview}>
                Files
              </Button>
            ) : null}
            {api.artifacts.length && !shown ? (
              <Button variant="ghost" size="sm" data-opens-panel="artifacts" onClick={openLatestArtifact}>
                {plural(api.artifacts.length, 'artifact', 'artifacts')}
              </Button>
            ) : null}
          </span>
        </div>
        {notice ? (
          <p role="status" className="px-4 pt-2 text-sm text-ink-2">
            {notice}
          </p>
        ) : null}
        <div className="flex min-h-0 flex-1 flex-col overflow-auto px-4 py-3" data-vessa-conversation>
          {emptyProjectChat && api.project ? (
            <ProjectHeader
              project={api.project}
              onFiles={openOverview}
              onEdit={() => setForm({ project: api.project })}
            />
          ) : null}
          {/* Above a project's chats the home keeps its own height, so the list scrolls with it. */}
          <div className={cn('flex min-h-0 flex-col', emptyProjectChat ? 'flex-none' : 'flex-1')}>
            {conversation}
          </div>
          {emptyProjectChat ? (
            <section aria-label="Chats in this project" className="mt-4 flex flex-col gap-1">
              <h2 className="type-label text-ink-3">Chats in this project</h2>
              {projectChats.length === 0 ? (
                <p className="text-sm text-ink-3">Chats you start here are kept with the project.</p>
              ) : (
                <ul className="flex flex-col">
                  {projectChats.map((c) => (
                    <li key={c.id}>
                      <button
                        type="button"
                        className="flex w-full flex-col rounded px-2 py-1.5 text-left hover:bg-hover"
                        onClick={() => openChat(c)}
                      >
                        <span className="text-sm text-ink">{c.title}</span>
                        {c.preview ? <span className="truncate text-xs text-ink-2">{c.preview}</span> : null}
                        <span className="text-xs text-ink-3">{relativeTime(c.updated)}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          ) : null}
        </div>
      </section>
      {shown ? (
        <SidePanel
          view={shown}
          onView={setView}
          onClose={closePanel}
          width={panelWidth}
          onWidth={setStoredWidth}
          maxWidth={maxWidth}
          artifacts={api.artifacts}
          artifactVersion={shown.kind === 'artifact' && shown.id === asked ? askedVersion : null}
          doc={doc}
          file={file}
          saveTarget={artifactSaveTarget(api.project, api.scope.kind === 'unit' ? api.scope.unit : null)}
          onCloseDocument={() => {
            api.showDoc(null);
            setView(null);
          }}
          project={
            api.project ? (
              <ProjectOverview
                project={api.project}
                onClose={closePanel}
                onEdit={() => setForm({ project: api.project })}
                onOpenFile={(f) => {
                  setFile(f);
                  setView({ kind: 'file', ...f });
                }}
              />
            ) : undefined
          }
        />
      ) : null}
      {form ? (
        <ProjectForm
          project={form.project}
          projects={api.projects}
          units={units.map((u) => u.code)}
          onClose={() => setForm(null)}
          onSaved={onSaved}
          onRemoved={onRemoved}
        />
      ) : null}
    </div>
  );
}
