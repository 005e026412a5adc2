// The conversation with Vessa, in the side panel or on the Vessa page: the empty home, the
// transcript with its box, or a spoken conversation with what Vessa made during it.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { paths } from '../../shell/paths';
import { useSlot } from '../../shell/registry';
import { useZaz } from '../../study/data/ZazProvider';
import { Button } from '../../ui/button';
import { artifactSaveTarget, useSaveArtifact } from '../artifacts/save';
import { kindLabels, type Artifact } from '../artifacts/model';
import { ArtifactView } from '../artifacts/view/ArtifactView';
import { VessaAvatar } from '../avatar/VessaAvatar';
import { useAssistant, type AssistantApi } from '../controller';
import { MarkingStatus } from '../marking/view/MarkDraftPicker';
import { incognitoText } from '../memory/errors';
import { aiAllowedFor, aiRuleOf } from '../policy';
import { ChatHome, mistakesText, timeGreeting } from '../transcript/ChatHome';
import { ChatTranscript } from '../transcript/ChatTranscript';
import { AssistantComposer } from './AssistantComposer';
import { AssistantHeader, StarterPrompts } from './Home';
import { scopeAiTarget, scopeStarters } from './scope';
import { callArtifact, transcriptSourceOf } from './source';
import { micAvailable, TalkButton, usePanelTalk } from './talk';

export interface ConversationViewProps {
  variant: 'panel' | 'page';
  open: boolean;
  header?: ReactNode;
  home?: ReactNode;
}

export const nearBottomPx = 96;
export const dropText = 'Drop to attach';
export const callIncognitoText = 'Incognito is on, so nothing is written to your notes.';

function CallArtifact({
  artifact,
  version,
  compact,
  api,
}: {
  artifact: Artifact;
  version: number;
  compact: boolean;
  api: AssistantApi;
}) {
  const navigate = useNavigate();
  const v = artifact.versions.find((x) => x.n === version) ?? artifact.versions[artifact.versions.length - 1];
  const project = api.project
    ? { name: api.project.name, folder: api.project.folder, unit: api.project.unit }
    : null;
  const target = artifactSaveTarget(project, api.scope.kind === 'none' ? null : api.scope.unit);
  const { save, saving, savedPath, incognito } = useSaveArtifact(artifact, v, target);
  return (
    <section
      aria-label={`On screen: ${artifact.title}`}
      className="flex w-full flex-col gap-2 rounded-xl border border-line p-3"
    >
      <p className="text-xs text-ink-3">{`On screen: ${artifact.title}`}</p>
      <p className="text-sm font-medium">
        {`${artifact.title} · ${kindLabels[artifact.kind]}`}
        {artifact.versions.length > 1 ? ` · version ${v.n}` : ''}
      </p>
      <div className="max-h-72 overflow-auto">
        <ArtifactView artifact={artifact} version={v.n} unit={target.unit} />
      </div>
      <div className="flex flex-wrap gap-2">
        <Button
          size="sm"
          variant="outline"
          onClick={() => {
            api.openArtifactPanel(artifact.id, v.n);
            if (compact) navigate(paths.vessa());
          }}
        >
          {compact ? 'Open in Vessa' : 'Open'}
        </Button>
        <Button
          size="sm"
          variant="outline"
          disabled={incognito || saving || !!savedPath}
          title={
            incognito
              ? incognitoText
              : `Saves a new note in ${target.folder}. Vessa wrote it, so the note says so.`
          }
          onClick={() => void save()}
        >
          {saving ? 'Saving' : savedPath ? 'Saved' : target.label}
        </Button>
      </div>
      {api.incognito ? <p className="text-xs text-ink-3">{callIncognitoText}</p> : null}
    </section>
  );
}

/** Keeps the list at the bottom when the student just asked or was already near it. */
function useStickToBottom(api: AssistantApi) {
  const box = useRef<HTMLDivElement | null>(null);
  const near = useRef(true);
  const last = api.chat[api.chat.length - 1];
  const streaming = api.chat.some((m) => m.role === 'ai' && m.streaming);
  const size = api.chat.length + (last && 'text' in last ? last.text.length : 0);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    if (last?.role !== 'user' && !near.current) return;
    const top = el.scrollHeight;
    if (typeof el.scrollTo === 'function') el.scrollTo({ top, behavior: streaming ? 'auto' : 'smooth' });
    else el.scrollTop = top;
  }, [size, last?.role, streaming]);
  const onScroll = () => {
    const el = box.current;
    if (el) near.current = el.scrollHeight - el.scrollTop - el.clientHeight <= nearBottomPx;
  };
  return { box, onScroll };
}

export function ConversationView({ variant, open, header, home }: ConversationViewProps) {
  const api = useAssistant();
  const navigate = useNavigate();
  const compact = variant === 'panel';
  const live = api.live;
  const me = useZaz((z) => z.live.me);
  const vault = useZaz((z) => z.live.vault);
  const platformLive = useZaz((z) => z.live.state === 'live');
  const assessments = useZaz((z) => z.assessments);
  const talk = usePanelTalk(api);
  const [dragging, setDragging] = useState(false);
  const [callStart, setCallStart] = useState<number | null>(null);
  const { box, onScroll } = useStickToBottom(api);
  const TalkStage = useSlot('TalkStage');

  const talkOn = !!talk?.on;
  const endTalk = talk?.end;
  useEffect(() => {
    if (!open && talkOn) endTalk?.();
  }, [open, talkOn, endTalk]);
  useEffect(() => {
    setCallStart(talkOn ? Date.now() : null);
  }, [talkOn]);

  const firstName = me?.name ? me.name.trim().split(/\s+/)[0] : null;
  const target = scopeAiTarget(api.scope, assessments);
  const starters = scopeStarters(api.scope, {
    hasNotes: vault !== null,
    aiBlocked: !aiAllowedFor(target.unit, target.assessmentId, target.rule),
  });
  const canTalk = !!talk && live && micAvailable(talk.availability);
  const startTalk = canTalk ? () => void talk!.start() : undefined;
  const noAiCount = assessments.filter((a) => aiRuleOf(a) === 'not-allowed').length;
  const source = transcriptSourceOf(api, {
    navigate: (path) => navigate(path),
    showAttachment: (id) => {
      const a = api.chat
        .flatMap((m) => (m.role === 'user' ? (m.attachments ?? []) : []))
        .find((x) => x.id === id);
      if (!a) return;
      api.showDoc(a);
      if (compact) navigate(paths.vessa());
    },
    renderMark: (mark) => <MarkingStatus mark={mark as never} />,
  });
  const showPending = (id: string) => {
    const a = api.pendingAttachments.find((x) => x.id === id);
    if (a) api.showDoc(a);
  };
  const composer = (autoFocus: boolean) => (
    <AssistantComposer
      autoFocus={autoFocus && open}
      docked={compact}
      onShowAttachment={showPending}
      trailing={talk && live ? <TalkButton conversation={talk} /> : null}
    />
  );
  const pick = (text: string) => api.setDraft(text);

  let body: ReactNode;
  // A chat that has messages stays readable without a key; only an empty one asks for setup.
  if (!live && api.chat.length === 0) {
    body = (
      <ChatHome
        live={false}
        onPage={!compact}
        firstName={firstName}
        platformLive={platformLive}
        noteCount={vault?.notes ?? null}
        noAiCount={noAiCount}
        navigate={navigate}
      />
    );
  } else if (live && talk?.on) {
    const made = callStart === null ? null : callArtifact(api.artifacts, callStart);
    body = TalkStage ? (
      <div className="flex flex-1 flex-col items-center gap-4 overflow-y-auto p-4" data-slot="talk-view">
        <TalkStage
          talk={talk}
          compact={compact}
          visual={
            made ? (
              <CallArtifact artifact={made.artifact} version={made.version} compact={compact} api={api} />
            ) : null
          }
        />
      </div>
    ) : null;
  } else if (api.chat.length === 0) {
    body = compact ? (
      <div className="flex flex-1 flex-col justify-end gap-3 overflow-y-auto p-4">
        <AssistantHeader
          greeting={timeGreeting(new Date(), firstName)}
          suggestions={starters}
          onPick={pick}
          onScreen={open}
          avatar={<VessaAvatar size={64} />}
          onAvatar={startTalk}
        />
        <StarterPrompts starters={starters} onPick={pick} box={composer(true)} />
      </div>
    ) : (
      (home ?? (
        <div className="flex flex-1 flex-col justify-center overflow-y-auto p-6">
          <ChatHome
            live
            onPage
            firstName={firstName}
            onTalk={startTalk}
            platformLive={platformLive}
            noteCount={vault?.notes ?? null}
            noAiCount={noAiCount}
            navigate={navigate}
          >
            <StarterPrompts starters={starters} onPick={pick} align="center" box={composer(true)} />
          </ChatHome>
        </div>
      ))
    );
  } else {
    body = (
      <>
        <div
          ref={box}
          onScroll={onScroll}
          className="min-h-0 flex-1 overflow-y-auto p-4"
          data-slot="conversation-scroll"
        >
          <ChatTranscript source={source} compact={compact} />
        </div>
        <div
          className={compact ? 'border-t border-line p-3' : 'sticky bottom-0 bg-ground/90 p-4 backdrop-blur'}
        >
          {composer(false)}
          {compact ? null : <p className="mt-2 text-center text-xs text-ink-3">{mistakesText}</p>}
        </div>
      </>
    );
  }

  return (
    <div
      data-slot="conversation"
      data-variant={variant}
      className="relative flex min-h-0 flex-1 flex-col"
      onDragEnter={(e) => {
        if (live && e.dataTransfer?.types?.includes('Files')) setDragging(true);
      }}
      onDragOver={(e) => {
        if (live && e.dataTransfer?.types?.includes('Files')) e.preventDefault();
      }}
      onDragLeave={(e) => {
        if (e.currentTarget === e.target) setDragging(false);
      }}
      onDrop={(e) => {
        setDragging(false);
        const files = [...(e.dataTransfer?.files ?? [])];
        if (!live || !files.length) return;
        e.preventDefault();
        void api.addFiles(files);
      }}
    >
      {header}
      {body}
      {dragging ? (
        <div
          aria-hidden
          className="pointer-events-none absolute inset-2 flex items-center justify-center rounded-2xl border-2 border-dashed border-ink-3 bg-surface/80 text-sm font-medium"
        >
          {dropText}
        </div>
      ) : null}
    </div>
  );
}
