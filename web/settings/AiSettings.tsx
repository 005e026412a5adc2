// The AI panel: which provider answers, its key (entered, checked, replaced, removed) and its model.
// It opens under the AI connection in Settings and stands as the setup wizard's AI step.

import { Walkthrough, WalkthroughSteps } from '../help/walkthrough';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Link } from 'react-router';
import { Check } from 'lucide-react';
import { isDesktopApp } from '../bridge';
import {
  aiKeyClear,
  aiModelSelect,
  aiProviderSelect,
  aiProvidersStatus,
  modelDisplayName,
  modelFor,
  modelLabel,
  providerAbilities,
  providerCompanies,
  providerIds,
  providerKeyHelp,
  providerModelChoices,
  providerNames,
  type ProviderId,
  type ProvidersStatus,
} from '../assistant/providers';
import { setNoAiMode, useAiPolicy } from '../assistant/policy';
import { HelpLink } from '../help/HelpMessageDialog';
import { hapticFeedback } from '../platform/canvasConnect';
import { useZazOptional } from '../study/data/ZazProvider';
import { Button, BusyButton } from '../ui/button';
import { cn } from '../ui/cn';
import { ConnectionStatus } from '../ui/display';
import { Skeleton } from '../ui/feedback';
import { SegmentedControl } from '../ui/segmented';
import { savedNotChecked } from '../ui/status';
import {
  checkProviderKey,
  clearKeyCheck,
  saveProviderKey,
  useProviderKeyCheck,
  useProvidersStatus,
} from '../assistant/aiKeys';
import { SetupField } from '../ui/settingsControls';
import { InlineFix, type Fix } from '../ui/fix';
import { words } from '../platform/words';

const shortLabel = (id: string) => modelDisplayName(id).replace(/^Claude /, '');

function useRefreshAppData(): () => void {
  const zaz = useZazOptional();
  return () => {
    void zaz?.refresh().catch(() => {});
  };
}

export function ProviderSelect({
  value,
  status,
  onChange,
}: {
  value: ProviderId;
  status: ProvidersStatus | null;
  onChange: (provider: ProviderId) => void;
}) {
  return (
    <SegmentedControl
      className="self-start"
      label="AI provider"
      value={value}
      onChange={onChange}
      options={providerIds.map((id) => ({
        value: id,
        label: (
          <span className="inline-flex items-center gap-1">
            {providerNames[id]}
            {status?.providers.find((p) => p.id === id)?.hasKey ? (
              <Check role="img" aria-label="key saved" className="size-3.5 text-good" />
            ) : null}
          </span>
        ),
      }))}
    />
  );
}

export function ProviderReadingList({ provider }: { provider: ProviderId }) {
  return (
    <details data-slot="provider-reading-list" className="text-sm text-ink-2">
      <summary className="cursor-default text-ink-2 hover:text-ink">
        What {providerNames[provider]} can read
      </summary>
      <ul className="mt-2 list-disc pl-5">
        {providerAbilities(provider).map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
    </details>
  );
}

export function ProviderModelChoice({
  provider,
  status,
  models,
}: {
  provider: Exclude<ProviderId, 'anthropic'>;
  status: ProvidersStatus | null;
  /** The models the key's last passing check listed. */
  models?: readonly string[];
}) {
  const chosen = status?.providers.find((p) => p.id === provider)?.model ?? null;
  const listed = providerModelChoices[provider];
  const choices =
    chosen && !listed.some((m) => m.id === chosen)
      ? [...listed, { id: chosen, label: modelLabel(chosen) }]
      : listed;
  const name = providerNames[provider];
  const quick = modelFor(provider, 'quick');
  const deep = modelFor(provider, 'deep');
  const line = chosen
    ? `${modelLabel(chosen)} answers quick questions and deep thinking.`
    : quick === deep
      ? `${modelLabel(quick)} answers quick questions and deep thinking.`
      : `Quick answers use ${modelLabel(quick)}; deep thinking uses ${modelLabel(deep)}.`;
  const id = `${provider}-model`;
  return (
    <div data-slot="provider-model-choice" className="flex flex-col gap-1.5">
      <label htmlFor={id} className="type-label text-ink-3">
        Model
      </label>
      <select
        id={id}
        aria-label={`${name} model`}
        value={chosen ?? ''}
        onChange={(e) =>
          void aiModelSelect(provider, e.target.value || null).catch(() =>
            aiProvidersStatus().catch(() => {}),
          )
        }
        className="h-8 max-w-xs rounded-md bg-surface-2 px-2 text-md text-ink"
      >
        <option value="">Default</option>
        {choices.map((m) => (
          <option key={m.id} value={m.id}>
            {m.label}
          </option>
        ))}
      </select>
      <p className="text-sm text-ink-2">{line}</p>
      {chosen && models && models.length > 0 && !models.includes(chosen) ? (
        <p className="text-sm text-warn">Your key can&apos;t use {modelLabel(chosen)}. Choose another.</p>
      ) : null}
    </div>
  );
}

function KeySteps({ provider }: { provider: ProviderId }) {
  const help = providerKeyHelp[provider];
  return <WalkthroughSteps steps={help.steps} open={{ url: help.url, action: help.action }} heading={null} />;
}

export function ProviderKeyPanel({
  provider,
  status,
  wizard = false,
}: {
  provider: ProviderId;
  status: ProvidersStatus | null;
  wizard?: boolean;
}) {
  const name = providerNames[provider];
  const company = providerCompanies[provider];
  const hasKey = status?.providers.find((p) => p.id === provider)?.hasKey === true;
  const active = status?.active === provider;
  const check = useProviderKeyCheck(provider);
  const { noAi } = useAiPolicy();
  const zaz = useZazOptional();
  const refresh = useRefreshAppData();
  const [entry, setEntry] = useState(false);
  const [typed, setTyped] = useState('');
  const [problem, setProblem] = useState<Fix | null>(null);
  const [removing, setRemoving] = useState(false);
  const [checking, setChecking] = useState(false);
  const [saving, setSaving] = useState(false);
  const shown = useRef(provider);

  // Another provider starts with a closed entry and nothing said.
  useEffect(() => {
    if (shown.current === provider) return;
    shown.current = provider;
    setEntry(false);
    setTyped('');
    setProblem(null);
    setRemoving(false);
  }, [provider]);

  const runCheck = async () => {
    setChecking(true);
    try {
      const result = await checkProviderKey(provider);
      hapticFeedback(result.ok ? 'alignment' : 'generic');
    } finally {
      setChecking(false);
    }
  };

  const save = async () => {
    setProblem(null);
    setSaving(true);
    try {
      const outcome = await saveProviderKey(provider, typed);
      if (outcome.kind === 'empty' || outcome.kind === 'unsaved') {
        setProblem(outcome.fix);
        return;
      }
      setTyped('');
      if (outcome.kind === 'rejected') setProblem(outcome.fix);
      else setEntry(false);
      hapticFeedback(outcome.kind === 'saved' && outcome.result.ok ? 'alignment' : 'generic');
      refresh();
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    await aiKeyClear(provider).catch(() => aiProvidersStatus().catch(() => {}));
    clearKeyCheck(provider);
    setRemoving(false);
    refresh();
  };

  const entryOpen = !hasKey || entry;
  const shownProblem = problem ?? (check && !check.ok ? (check.fix as Fix | null) : null);
  const models = zaz?.live.models;

  return (
    <div data-slot="provider-key-panel" data-provider={provider} className="flex flex-col gap-3">
      {hasKey && !entryOpen ? (
        <>
          <div className="flex flex-col gap-0.5">
            <ConnectionStatus
              status={check && !check.ok ? 'attention' : 'connected'}
              detail={active ? 'in use' : check?.unchecked ? undefined : 'saved'}
            >
              {check?.unchecked ? savedNotChecked : undefined}
            </ConnectionStatus>
            <p className="text-sm text-ink-2">
              Your {name} key is in your {words.keyring}.
            </p>
          </div>
          {removing ? (
            <div
              role="group"
              aria-label={`Remove your ${name} key?`}
              className="flex flex-col gap-2 rounded-lg bg-surface-2 p-3"
            >
              <p className="font-semibold text-ink">Remove your {name} key?</p>
              <p className="text-sm text-ink-2">
                The key is deleted from your {words.keyring}
                {active ? ', and Vessa stops answering on it until you add a key again' : ''}. Your {company}{' '}
                account is not changed.
              </p>
              <div className="flex gap-2">
                <Button variant="destructive" onClick={() => void remove()}>
                  Remove key
                </Button>
                <Button variant="ghost" onClick={() => setRemoving(false)}>
                  Cancel
                </Button>
              </div>
            </div>
          ) : (
            <div className="flex flex-wrap gap-2">
              {!active ? (
                <Button
                  variant="outline"
                  onClick={() =>
                    void aiProviderSelect(provider).then(refresh, () => aiProvidersStatus().catch(() => {}))
                  }
                >
                  Use {name}
                </Button>
              ) : null}
              <BusyButton
                variant="outline"
                busy={checking}
                busyLabel="Checking"
                onClick={() => void runCheck()}
              >
                Check key
              </BusyButton>
              <Button
                variant="outline"
                onClick={() => {
                  setProblem(null);
                  setEntry(true);
                }}
              >
                Replace key
              </Button>
              <Button variant="ghost" onClick={() => setRemoving(true)}>
                Remove key
              </Button>
            </div>
          )}
          {check?.ok ? (
            <p role="status" className="text-sm text-good">
              Key works. {company} lets it use {check.models.length}{' '}
              {check.models.length === 1 ? 'model' : 'models'}.
            </p>
          ) : null}
          {shownProblem ? <InlineFix fix={shownProblem} /> : null}
          {noAi ? (
            <p className="text-sm text-ink-3">
              No-AI mode is on, so nothing of yours is sent. Checking the key still asks {company}.
            </p>
          ) : null}
        </>
      ) : (
        <>
          {wizard && provider === 'anthropic' ? <Walkthrough flow="claude-key" autoPlay /> : null}
          <SetupField
            label={`${name} API key`}
            name={`${provider}-key`}
            secret
            value={typed}
            onChange={setTyped}
            onSubmit={() => void save()}
            placeholder={providerKeyHelp[provider].placeholder}
            submit="Save and check"
            busy={saving}
            onCancel={
              hasKey
                ? () => {
                    setEntry(false);
                    setTyped('');
                    setProblem(null);
                  }
                : undefined
            }
          >
            <KeySteps provider={provider} />
            <p className="text-sm text-ink-2">
              {provider === 'anthropic'
                ? "You pay Anthropic directly, only for what you use. A Claude Pro or Max subscription can't be used by an app, so a key is the way in."
                : `You pay ${company} directly, only for what you use. The key stays in your ${words.keyring}.`}
            </p>
            {problem ? <InlineFix fix={problem} /> : null}
          </SetupField>
        </>
      )}
      {hasKey && provider !== 'anthropic' ? (
        <ProviderModelChoice
          provider={provider}
          status={status}
          models={check?.ok ? check.models : undefined}
        />
      ) : null}
      {hasKey && provider === 'anthropic' && !wizard ? (
        <p className="text-sm text-ink-2">
          {models?.quick && models.deep
            ? `Quick answers use ${shortLabel(models.quick)}; deep thinking uses ${shortLabel(models.deep)}. `
            : null}
          <Link to="/settings/ai" className="text-link underline-offset-2 hover:underline">
            Choose Claude&apos;s models in Settings, AI
          </Link>
        </p>
      ) : null}
      <ProviderReadingList provider={provider} />
    </div>
  );
}

function useRouteReport(
  ready: boolean,
  active: ProviderId | null,
  onRouteChange?: (route: 'own_key' | 'none') => void,
) {
  const report = useRef(onRouteChange);
  report.current = onRouteChange;
  const route = active ? 'own_key' : 'none';
  useEffect(() => {
    if (ready) report.current?.(route);
  }, [ready, route]);
}

function SettingsForm({ status, ready }: { status: ProvidersStatus | null; ready: boolean }) {
  const [picked, setPicked] = useState<ProviderId | null>(null);
  const shown = picked ?? status?.selected ?? status?.active ?? 'anthropic';
  const active = status?.active ?? null;
  const selected = status?.selected ?? null;
  return (
    <div
      data-slot="ai-settings"
      data-variant="settings"
      aria-busy={!ready || undefined}
      className="flex flex-col gap-4"
    >
      <div className="flex flex-col gap-2">
        <ProviderSelect value={shown} status={status} onChange={setPicked} />
        <p className="text-sm text-ink-2">
          {active ? `Vessa answers with ${providerNames[active]}.` : 'No key of your own yet.'}
          {selected && selected !== active
            ? ` It moves to ${providerNames[selected]} once that key is saved.`
            : ''}
        </p>
      </div>
      {ready ? (
        <ProviderKeyPanel provider={shown} status={status} />
      ) : (
        <div aria-hidden="true" className="flex flex-col gap-2">
          <Skeleton className="h-4 w-48" />
          <Skeleton className="h-8 w-72" />
        </div>
      )}
      <div className="flex flex-wrap items-center gap-x-4 gap-y-1 border-t border-line pt-3 text-sm text-ink-3">
        <span>Requests on your own key go straight from {words.thisComputer} to the provider you chose.</span>
        <HelpLink context={{ where: 'settings:ai' }} />
      </div>
    </div>
  );
}

type WizardChoice = 'own' | 'skip';

function RadioCard({
  checked,
  title,
  line,
  onChoose,
}: {
  checked: boolean;
  title: string;
  line: string;
  onChoose: () => void;
}) {
  return (
    <label
      data-slot="radio-card"
      data-checked={checked ? '' : undefined}
      className={cn(
        'flex flex-1 cursor-default flex-col gap-1 rounded-xl bg-surface-2 p-4 shadow-[inset_0_0_0_1px_var(--line)]',
        checked && 'shadow-[inset_0_0_0_2px_var(--action)]',
      )}
    >
      <span className="flex items-center gap-2">
        <input type="radio" name="ai-route" checked={checked} onChange={onChoose} />
        <span className="type-body-strong text-ink">{title}</span>
      </span>
      <span className="text-sm text-ink-2">{line}</span>
    </label>
  );
}

function WizardForm({ status, ready }: { status: ProvidersStatus | null; ready: boolean }) {
  const { noAi } = useAiPolicy();
  const refresh = useRefreshAppData();
  const active = status?.active ?? null;
  const [choice, setChoice] = useState<WizardChoice | null>(null);
  const [picked, setPicked] = useState<ProviderId | null>(null);
  const chosen: WizardChoice | null = choice ?? (active ? 'own' : noAi ? 'skip' : null);
  const shown = picked ?? status?.selected ?? active ?? 'anthropic';

  const choose = (next: WizardChoice) => {
    setChoice(next);
    if (next === 'skip' && !noAi) setNoAiMode(true);
    if (next === 'own' && noAi) setNoAiMode(false);
    refresh();
  };

  let below: ReactNode = null;
  if (chosen === 'own')
    below = (
      <div data-slot="ai-which" className="flex flex-col gap-3 rounded-xl bg-surface p-4 shadow-card">
        <span className="type-label text-ink-3">Which AI</span>
        <ProviderSelect value={shown} status={status} onChange={setPicked} />
        <ProviderKeyPanel provider={shown} status={status} wizard />
      </div>
    );
  else if (chosen === 'skip')
    below = (
      <p role="status" className="text-sm text-ink-2">
        AI is off for now. Canvas, your timetable, notes, deadlines and revision all work without it, and the
        AI buttons stay hidden. You can add a key later in Settings, Connections.
      </p>
    );
  else
    below = (
      <div className="flex flex-col gap-2">
        <h2 className="type-section text-ink">Using your own key? Here&apos;s how to make a Claude key</h2>
        <Walkthrough flow="claude-key" autoPlay />
      </div>
    );

  return (
    <div
      data-slot="ai-settings"
      data-variant="wizard"
      aria-busy={!ready || undefined}
      className="flex flex-col gap-4"
    >
      <div role="radiogroup" aria-label="How Vessa thinks" className="flex flex-wrap gap-3">
        <RadioCard
          checked={chosen === 'own'}
          title="Use my own key"
          line="Claude, OpenAI, Gemini or Grok. You pay them directly, only for what you use."
          onChoose={() => choose('own')}
        />
        <RadioCard
          checked={chosen === 'skip'}
          title="Skip AI for now"
          line="Everything else works. You can add AI later in Settings."
          onChoose={() => choose('skip')}
        />
      </div>
      {below}
    </div>
  );
}

export function AiSettings({
  variant,
  onRouteChange,
}: {
  variant: 'settings' | 'wizard';
  onRouteChange?: (route: 'own_key' | 'none') => void;
}) {
  const { status, ready } = useProvidersStatus();
  useRouteReport(ready, status?.active ?? null, onRouteChange);
  if (variant === 'wizard') return <WizardForm status={status} ready={ready} />;
  if (!isDesktopApp())
    return (
      <p data-slot="ai-settings" className="text-sm text-ink-2">
        Your AI key lives in {words.yourComputers} {words.keyring}, so it is set up in the desktop app.
      </p>
    );
  return <SettingsForm status={status} ready={ready} />;
}
