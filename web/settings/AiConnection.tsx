// The AI connection among the others: which provider answers, what leaves the Mac, and the AI
// panel it opens.

import { useEffect, useState } from 'react';
import { modelDisplayName, providerCompanies, providerNames } from '../assistant/providers';
import { useAiPolicy } from '../assistant/policy';
import { timeAgo } from '../lib/text';
import { useZazOptional } from '../study/data/ZazProvider';
import { Button } from '../ui/button';
import { savedNotChecked } from '../ui/status';
import { useAiTone, useProviderKeyCheck, useProvidersStatus } from '../assistant/aiKeys';
import { AiSettings } from './AiSettings';
import { ConnectionRow } from '../ui/connectionRow';
import { fixActions, type Fix } from '../ui/fix';
import { words } from '../platform/words';

const benefit = (who: string) =>
  `Vessa answers your questions, checks drafts against rubrics and makes flashcards with ${who}, on your own key.`;

const shortModel = (id: string) => modelDisplayName(id).replace(/^Claude /, '');

function useMinuteNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(new Date()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export function AiConnection({ flat = false, primary = false }: { flat?: boolean; primary?: boolean }) {
  const { status } = useProvidersStatus();
  const active = status?.active ?? null;
  const tone = useAiTone();
  const check = useProviderKeyCheck(active);
  const { noAi } = useAiPolicy();
  const zaz = useZazOptional();
  const now = useMinuteNow();
  const [open, setOpen] = useState(false);

  const problem = active && check && !check.ok ? (check.fix as Fix | null) : null;
  const name = active ? providerNames[active] : null;
  const detail = name
    ? check?.ok
      ? `${name}, checked ${timeAgo(check.at, now)}`
      : check?.unchecked
        ? `${name}, ${savedNotChecked.toLowerCase()}`
        : name
    : undefined;
  const models = zaz?.live.models;
  const found = noAi
    ? 'No-AI mode is on, so none of your unit content is sent. Checking a key still asks its provider.'
    : name && models?.quick && models.deep
      ? `${name}: quick answers use ${shortModel(models.quick)} · deep thinking uses ${shortModel(models.deep)}`
      : undefined;
  const leaves = active
    ? `Only what you send in a request, straight from ${words.thisComputer} to ${providerCompanies[active]}. Your key stays in your ${words.keyring}.`
    : `Nothing leaves ${words.thisComputer} for an AI until you add a key.`;
  const toggle = (
    <Button variant="outline" onClick={() => setOpen((o) => !o)} aria-expanded={open}>
      {open ? 'Done' : active ? 'Manage' : 'Set up'}
    </Button>
  );
  const action = !open && problem ? <>{fixActions(problem, toggle, toggle, primary)}</> : toggle;

  return (
    <ConnectionRow
      id="ai"
      service={active ?? undefined}
      mark="AI"
      name="AI"
      status={tone}
      detail={detail}
      benefit={benefit(name ?? 'Claude, OpenAI, Gemini or Grok')}
      found={found}
      leaves={leaves}
      action={action}
      fix={open ? null : problem}
      flat={flat}
    >
      {open ? <AiSettings variant="settings" /> : null}
    </ConnectionRow>
  );
}
