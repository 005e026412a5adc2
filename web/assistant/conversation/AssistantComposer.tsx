// The chat box wired to the chat controller: its draft, toggles, attachments and context, the
// scope chooser and mark-my-work in front, and the notice that applies first.
import { useRef, type ReactNode, type RefObject } from 'react';
import { useNavigate } from 'react-router';
import { paths } from '../../shell/paths';
import { useZaz } from '../../study/data/ZazProvider';
import { ChatBox } from '../chatbox/ChatBox';
import { useAssistant, type AssistantApi } from '../controller';
import { MarkDraftPicker } from '../marking/view/MarkDraftPicker';
import { useAiBlockReason, aiBlockedTexts } from '../policy';
import { providerCompanies, isProviderId } from '../providers';
import { useProvidersStatus } from '../aiKeys';
import { attachmentSummary } from '../attachments/request';
import type { ChatScope } from '../agent/request';
import { isAssignmentFolder, projectScope, scopeAiTarget } from './scope';
import { ScopeBar } from '../panel/ScopeBar';
import { askConsent } from '../workspace/consent';

export const heavyPdfPages = 100;

/** The box's placeholder for the scope. */
export function composerPlaceholder(scope: ChatScope): string {
  if (scope.kind === 'none') return 'Ask about your units, files and notes';
  if (scope.kind === 'project' && scope.vessa) return `Ask Vessa about ${scope.label || 'this project'}`;
  return `Ask about ${scope.unit}`;
}

/** The first notice that applies: the AI block, the attach error, then a heavy set of PDFs. */
export function composerNotice(o: {
  scope: ChatScope;
  blocked: string | null;
  attachError: string | null;
  pdfPages: number;
}): { id: string; text: string; tone: 'quiet' | 'warn' } | null {
  if (o.blocked) {
    const after =
      o.scope.kind === 'project' && o.scope.vessa
        ? ' Leave the project above to ask about something else.'
        : o.scope.kind !== 'none'
          ? ` Remove ${o.scope.unit} above to ask about something else.`
          : '';
    return { id: 'composer-blocked', text: o.blocked + after, tone: 'warn' };
  }
  if (o.attachError) return { id: 'composer-attach', text: o.attachError, tone: 'warn' };
  if (o.pdfPages > heavyPdfPages)
    return {
      id: 'composer-pages',
      text: `${o.pdfPages} PDF pages go with every question in this chat, which costs more and answers slower.`,
      tone: 'quiet',
    };
  return null;
}

export function pendingPdfPages(api: Pick<AssistantApi, 'pendingAttachments'>): number {
  return api.pendingAttachments.reduce((n, a) => n + (a.kind === 'pdf' ? (a.pages ?? 0) : 0), 0);
}

export function AssistantComposer({
  autoFocus = false,
  draft,
  setDraft,
  textarea,
  disabled = false,
  docked = false,
  onShowAttachment,
  trailing,
}: {
  autoFocus?: boolean;
  draft?: string;
  setDraft?: (text: string) => void;
  textarea?: RefObject<HTMLTextAreaElement | null>;
  disabled?: boolean;
  /** In the side panel: opening a file also goes to the Vessa page. */
  docked?: boolean;
  onShowAttachment?: (id: string) => void;
  /** Beside the main button: the talk button, where a spoken conversation can start. */
  trailing?: ReactNode;
}) {
  const api = useAssistant();
  const navigate = useNavigate();
  const own = useRef<HTMLTextAreaElement | null>(null);
  const box = textarea ?? own;
  const hasNotes = useZaz((z) => z.live.vault !== null);
  const platformLive = useZaz((z) => z.live.state === 'live');
  const assessments = useZaz((z) => z.assessments);
  const { status } = useProvidersStatus();
  const target = scopeAiTarget(api.scope, assessments);
  const reason = useAiBlockReason(target.unit, target.assessmentId, target.rule);
  const blocked = reason ? aiBlockedTexts[reason] : null;
  const scope = api.scope;
  const value = draft ?? api.draft;
  const change = setDraft ?? api.setDraft;
  const focus = (on: boolean, f: 'notes' | 'canvas') =>
    api.setFocus(on ? [...api.focus.filter((x) => x !== f), f] : api.focus.filter((x) => x !== f));

  async function send(text: string, pictures: string[]) {
    const taken = await api.ask(text, {
      images: pictures,
      context: api.context ?? undefined,
      focus: api.focus,
      fromComposer: true,
    });
    if (!taken) {
      change(text);
      box.current?.focus();
    }
  }

  const openChip = (id: string) => {
    onShowAttachment?.(id);
    if (docked) navigate(paths.vessa());
  };
  const markable = scope.kind === 'project' && (!scope.vessa || isAssignmentFolder(scope.dir)) ? scope : null;
  const active = status?.active;
  const publisher = active && isProviderId(active) ? providerCompanies[active] : null;
  const lead = (
    <>
      <ScopeBar
        scope={scope}
        onPick={(picked) =>
          api.setScope(
            picked.kind === 'project'
              ? projectScope(
                  {
                    path: picked.dir,
                    name: picked.label ?? picked.dir,
                    unit: picked.unit,
                    assessmentId: picked.assessmentId ?? null,
                  },
                  assessments,
                )
              : picked,
          )
        }
        onRemove={api.clearScope}
        onLeave={() => void api.enterProject(null)}
      />
      {markable ? (
        <MarkDraftPicker
          folder={markable.dir}
          canMark={api.canMark}
          files={api.projectFiles}
          busy={api.busy}
          off={blocked}
          publisher={publisher}
          composer={box.current}
          onMark={(t, name) =>
            void api.markMyWork(t, name, (_mode, items) =>
              askConsent({
                to: publisher ?? 'your AI provider',
                purpose: 'check my work against the rubric',
                items,
              }),
            )
          }
        />
      ) : null}
    </>
  );

  return (
    <ChatBox
      value={value}
      onChange={change}
      onSend={(text, pictures) => void send(text, pictures)}
      onStop={api.stop}
      loading={api.busy}
      placeholder={composerPlaceholder(scope)}
      disabled={disabled || !!blocked}
      notes={hasNotes ? { on: api.focus.includes('notes'), onChange: (on) => focus(on, 'notes') } : undefined}
      think={{ on: api.mode === 'deep', onChange: (on) => api.setMode(on ? 'deep' : 'quick') }}
      canvas={
        platformLive ? { on: api.focus.includes('canvas'), onChange: (on) => focus(on, 'canvas') } : undefined
      }
      onFiles={(files) => void api.addFiles(files)}
      onLongPaste={(text) => void api.addPastedText(text)}
      chips={api.pendingAttachments.map((a) => ({ id: a.id, name: a.name, summary: attachmentSummary(a) }))}
      onRemoveChip={api.removeAttachment}
      onOpenChip={onShowAttachment ? openChip : undefined}
      openLabel={docked ? 'Open beside chat' : undefined}
      contextLabel={api.context?.label ?? null}
      onClearContext={api.clearContext}
      lead={lead}
      notice={composerNotice({
        scope,
        blocked,
        attachError: api.attachError,
        pdfPages: pendingPdfPages(api),
      })}
      autoFocus={autoFocus}
      textarea={box}
      trailing={trailing}
    />
  );
}
