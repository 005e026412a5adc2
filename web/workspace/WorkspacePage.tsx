// The assignment workspace page: its header, the four tabs and the keys and pastes the page takes.
import { useEffect, useMemo, useState } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { openWorkspaceFor, useWorkspaceAi } from '../assistant/workspace/routines';
import { messageOf } from '../lib/errorText';
import { pagesText } from '../assistant/workspace/budget';
import { useBudget } from './useBudget';
import { isDesktopApp } from '../bridge';
import { vaultReveal } from '../notes/viewer/commands';
import { words } from '../platform/words';
import { paths } from '../shell/paths';
import { useZazOptional } from '../study/data/ZazProvider';
import { aiRuleBadges } from './aiRuleBadge';
import { Button } from '../ui/button';
import { Tag } from '../ui/display';
import { dueText } from '../ui/due';
import { EmptyState } from '../ui/page';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../ui/tabs';
import { BriefTab } from './BriefTab';
import { FilesTab } from './FilesTab';
import { MarkTab } from './MarkTab';
import { PlanTab } from './PlanTab';
import { isSaveKey, pastedContent, pasteIsForPage } from './saving';
import { useWorkspace, WorkspaceProvider, type FileRow } from './WorkspaceProvider';
import { markingKey, useMarkingJob } from './marking';

export const workspaceTabs = ['files', 'brief', 'plan', 'mark'] as const;
export type WorkspaceTab = (typeof workspaceTabs)[number];

const isTab = (v: string | null): v is WorkspaceTab => workspaceTabs.includes(v as WorkspaceTab);

function Header({ onClose }: { onClose: () => void }) {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const budget = useBudget();
  const ws = w.doc!;
  const due = ws.due ? dueText(ws.due) : null;
  const rule = ai.assessment ? aiRuleBadges(ai.assessment) : null;
  const reveal = () =>
    vaultReveal(`${ws.dir}/draft.md`, 'reveal').catch((e: unknown) =>
      w.toast(e instanceof Error ? e.message : String(e)),
    );
  return (
    <header className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="ghost" onClick={onClose}>
          All assessments
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <h1 className="type-title text-ink">{ws.title || ws.name}</h1>
        <Tag>{ws.unit}</Tag>
        {due ? <span className="text-sm text-ink-2">{due}</span> : null}
        {ws.weight !== null ? <span className="text-sm text-ink-2">{`${ws.weight}%`}</span> : null}
        {rule ? <Tag>{rule}</Tag> : null}
        <div className="ms-auto flex items-center gap-2">
          {isDesktopApp() ? (
            <Button size="sm" variant="outline" onClick={() => void reveal()}>
              {words.showWorkspaceInFileManager}
            </Button>
          ) : null}
          {w.dirty ? <Tag data-slot="unsaved">Unsaved</Tag> : null}
          {budget.overBudget ? <Tag>Over the context window</Tag> : null}
          <Button size="sm" disabled={!w.dirty || w.saving} onClick={() => void w.save()}>
            {w.saving ? 'Saving' : 'Save'}
          </Button>
        </div>
      </div>
    </header>
  );
}

function Body({
  onClose,
  tab,
  setTab,
}: {
  onClose: () => void;
  tab: WorkspaceTab;
  setTab: (t: WorkspaceTab) => void;
}) {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const budget = useBudget();
  const [editor, setEditor] = useState(false);
  const job = useMarkingJob(markingKey(w.id));
  const { dirty, save } = w;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!isSaveKey(e, dirty)) return;
      e.preventDefault();
      void save();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [dirty, save]);

  useEffect(() => {
    if (tab !== 'files') return;
    const onPaste = (e: ClipboardEvent) => {
      if (!pasteIsForPage(e.target, editor)) return;
      const got = pastedContent(e.clipboardData);
      if (!got) return;
      e.preventDefault();
      void (got.kind === 'files' ? w.addDroppedFiles(got.files) : w.addPastedText(got.text));
    };
    document.addEventListener('paste', onPaste);
    return () => document.removeEventListener('paste', onPaste);
  }, [tab, editor, w]);

  if (w.loading && !w.doc) return <p className="text-sm text-ink-2">Opening the workspace</p>;
  if (w.error || !w.doc)
    return (
      <EmptyState
        title={w.error ? `That workspace could not be opened` : undefined}
        body={
          w.error ? (
            <>
              <span>{w.error}</span>{' '}
              <span>The folder may have been moved or renamed. Open it from the list, or make it again.</span>
            </>
          ) : null
        }
        action={
          <Button size="sm" variant="outline" onClick={onClose}>
            All assessments
          </Button>
        }
      />
    );

  const criteria = w.rubric?.criteria ?? [];
  const results = job?.result?.criteria.length ?? 0;
  const done = w.overlay.deliverables.filter((d) => d.done).length;
  const newest = w.runs[0];
  return (
    <div className="flex flex-col gap-4" data-slot="workspace-page">
      <Header onClose={onClose} />
      <Tabs value={tab} onValueChange={(v) => setTab(v as WorkspaceTab)}>
        <TabsList>
          <TabsTrigger value="files">{`Your files ${w.files.length}`}</TabsTrigger>
          <TabsTrigger value="brief">{`Brief ${done}/${w.overlay.deliverables.length}`}</TabsTrigger>
          <TabsTrigger value="plan">{`Plan ${w.overlay.outline.length}`}</TabsTrigger>
          <TabsTrigger value="mark">{`Mark ${results}/${criteria.length}`}</TabsTrigger>
        </TabsList>
        <div className="flex flex-wrap gap-4 text-sm text-ink-2">
          {ai.hidden ? null : <span>{`Sent with each question: ${pagesText(budget.tokens)}`}</span>}
          {newest && newest.total !== null ? (
            <span>{`Estimated ${newest.total} of ${newest.outOf ?? criteria.reduce((n, c) => n + c.points, 0)}`}</span>
          ) : null}
        </div>
        <TabsContent value="files">
          <FilesTab editor={editor} setEditor={setEditor} onMark={() => setTab('mark')} />
        </TabsContent>
        <TabsContent value="brief">
          <BriefTab />
        </TabsContent>
        <TabsContent value="plan">
          <PlanTab />
        </TabsContent>
        <TabsContent value="mark">
          <MarkTab />
        </TabsContent>
      </Tabs>
    </div>
  );
}

export function AssignmentWorkspace({
  id,
  onClose,
  toast: toastTo,
}: {
  id: string;
  onClose: () => void;
  /** Where the page's messages go; the study data's toast by default. */
  toast?: (text: string) => void;
}) {
  const zaz = useZazOptional();
  const [params, setParams] = useSearchParams();
  const given = params.get('tab');
  const [tab, setTab] = useState<WorkspaceTab>(isTab(given) ? given : 'files');
  useEffect(() => {
    if (isTab(given)) setTab(given);
  }, [given]);
  const toast = useMemo(() => toastTo ?? ((text: string) => zaz?.toast(text)), [toastTo, zaz]);
  return (
    <WorkspaceProvider key={id} id={id} toast={toast}>
      <Body
        onClose={onClose}
        tab={tab}
        setTab={(t) => {
          setTab(t);
          setParams((p) => (p.set('tab', t), p), { replace: true });
        }}
      />
    </WorkspaceProvider>
  );
}

/** A workspace for an assessment named by its id: made or completed, then opened by its folder. */
function OpenForAssessment({ code, id }: { code: string; id: string }) {
  const navigate = useNavigate();
  const zaz = useZazOptional();
  const assessment = zaz?.assessments.find((a) => a.id === id) ?? null;
  const known = !!zaz && (assessment !== null || zaz.assessments.length > 0);
  useEffect(() => {
    if (!known) return;
    let on = true;
    const away = (text: string) => {
      zaz?.toast(text);
      navigate(paths.unitAssessments(code), { replace: true });
    };
    if (!assessment) {
      away('That assessment is not in your study data any more.');
      return;
    }
    openWorkspaceFor(assessment).then(
      (ws) => on && navigate(paths.unitAssessments(code, ws.dir), { replace: true }),
      (e: unknown) => on && away(`The workspace was not made: ${messageOf(e).replace(/\.$/, '')}.`),
    );
    return () => {
      on = false;
    };
  }, [known, assessment, code, navigate]); // eslint-disable-line react-hooks/exhaustive-deps
  return <p className="text-sm text-ink-2">Opening the workspace</p>;
}

/** The route's page: the workspace named by its folder path, or by its assessment's id. */
export function WorkspaceRoute() {
  const { code = '', workspace = '' } = useParams();
  const navigate = useNavigate();
  if (workspace.split('/').length !== 3) return <OpenForAssessment code={code} id={workspace} />;
  return <AssignmentWorkspace id={workspace} onClose={() => navigate(paths.unitAssessments(code))} />;
}

export type { FileRow };
