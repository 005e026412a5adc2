// The Memory section: the launch default of incognito, and the memories and chats the assistant
// keeps in the notes folder, to export or clear.

import { useEffect, useState } from 'react';
import { Link } from 'react-router';
import { copyText } from '../lib/clipboard';
import { paths } from '../shell/paths';
import { plural } from '../lib/text';
import type { AssistantMemory } from '../shell/contracts/assistant';
import { useHasPage, useSlots } from '../shell/registry';
import { Button } from '../ui/button';
import { cn } from '../ui/cn';
import { OnOffControl } from '../ui/segmented';
import { SettingsRow, SettingsSectionCard } from '../ui/settingsControls';
import {
  chatsMarkdown,
  claimOncePerLoad,
  exportFileName,
  memoriesMarkdown,
  readIncognitoDefault,
  saveMarkdownFile,
  setIncognitoDefault,
  useIncognitoDefault,
} from './memory';
import { useSettingsToast } from '../ui/settingsToast';

/** Turns incognito on once per page load when the student asked Lumora to start in it. */
export function ApplyIncognitoDefault() {
  const { setIncognito } = useSlots();
  useEffect(() => {
    if (claimOncePerLoad() && readIncognitoDefault()) setIncognito?.(true);
  }, [setIncognito]);
  return null;
}

type Kind = 'memories' | 'chats';

interface Note {
  tone: 'info' | 'err';
  text: string;
}

const memoriesText = (n: number) => (n === 1 ? '1 memory' : `${n} memories`);
const countText = (kind: Kind, n: number) => (kind === 'memories' ? memoriesText(n) : plural(n, 'chat'));

const keepsLine: Record<Kind, string> = {
  memories: 'One short note per conversation, in the Memory folder of your notes.',
  chats: 'Past conversations, in the Chats folder of your notes.',
};

const clearBody: Record<Kind, string> = {
  memories:
    "Every note in the Memory folder of your notes is deleted, and Vessa stops remembering them. This can't be undone, so export first if you want a copy.",
  chats:
    "Every conversation in the Chats folder of your notes is deleted, including any you could still resume. This can't be undone, so export first if you want a copy.",
};

function StartInIncognito({ memory }: { memory: AssistantMemory | null }) {
  const on = useIncognitoDefault();
  const assistant = useSlots();
  const { showToast } = useSettingsToast();
  const change = (next: boolean) => {
    const wasIncognito = memory?.incognito ?? false;
    setIncognitoDefault(next);
    if (next) (memory?.setIncognito ?? assistant.setIncognito)?.(true);
    showToast(
      next ? 'Lumora will start in incognito. Incognito is on now.' : 'Lumora will start with incognito off.',
      () => {
        setIncognitoDefault(!next);
        if (next) (memory?.setIncognito ?? assistant.setIncognito)?.(wasIncognito);
      },
    );
  };
  return (
    <SettingsRow
      label="Start in incognito"
      description="Every time Lumora opens, nothing from your chats is saved to your notes and no memory is written, until you switch it off in Brain."
      control={<OnOffControl on={on} onChange={change} label="Start in incognito" />}
    />
  );
}

function Keeps({ memory }: { memory: AssistantMemory }) {
  const hasPage = useHasPage();
  const assistant = useSlots();
  const { showToast } = useSettingsToast();
  const [busy, setBusy] = useState<{ kind: Kind; what: 'export' | 'clear' } | null>(null);
  const [asking, setAsking] = useState<Kind | null>(null);
  const [note, setNote] = useState<Note | null>(null);
  const counts: Record<Kind, number> = { memories: memory.memories.length, chats: memory.history.length };

  const exportKind = async (kind: Kind) => {
    setBusy({ kind, what: 'export' });
    setNote(null);
    try {
      const now = new Date();
      const text =
        kind === 'memories'
          ? memoriesMarkdown(memory.memories, now)
          : await chatsMarkdown(
              memory.history,
              now,
              assistant.readChat ?? (() => Promise.reject(new Error('no chats'))),
            );
      const name = exportFileName(kind, now);
      const saved = await saveMarkdownFile(name, text);
      if (saved === 'saved') showToast(`Saved ${name}`);
      else if (saved === 'failed')
        setNote(
          (await copyText(text))
            ? {
                tone: 'info',
                text: "Lumora couldn't save a file there, so it copied everything instead. Paste it into a note.",
              }
            : { tone: 'err', text: "Lumora couldn't save or copy that. Try again in a moment." },
        );
    } finally {
      setBusy(null);
    }
  };

  const clearKind = async (kind: Kind) => {
    setAsking(null);
    setBusy({ kind, what: 'clear' });
    setNote(null);
    const before = counts[kind];
    const remove = kind === 'memories' ? assistant.deleteMemory : assistant.deleteChat;
    const ids = kind === 'memories' ? memory.memories.map((m) => m.id) : memory.history.map((c) => c.id);
    try {
      for (const id of ids) {
        if (!remove) throw new Error("Lumora couldn't delete everything.");
        await remove(id);
      }
      await (kind === 'memories' ? memory.refreshMemories() : memory.refreshHistory()).catch(() => {});
      showToast(`Cleared ${countText(kind, before)}`);
    } catch (error) {
      const message = error instanceof Error ? error.message.replace(/\.$/, '') : '';
      // The assistant refuses deletions with its own error only while incognito is on.
      setNote(
        assistant.isMemoryError?.(error)
          ? { tone: 'err', text: `${message}. Turn incognito off, then clear again.` }
          : { tone: 'err', text: "Lumora couldn't delete everything. Some may be left; try again." },
      );
      await Promise.allSettled([memory.refreshMemories(), memory.refreshHistory()]);
    } finally {
      setBusy(null);
    }
  };

  const row = (kind: Kind, label: string) => {
    const n = counts[kind];
    const running = busy !== null;
    return (
      <div key={kind} className="border-b border-line last:border-b-0">
        <SettingsRow
          className="border-b-0"
          label={label}
          description={`${n === 0 ? 'None yet. ' : `${countText(kind, n)}. `}${keepsLine[kind]}`}
          control={
            <>
              <Button
                variant="outline"
                size="sm"
                disabled={n === 0 || running}
                onClick={() => void exportKind(kind)}
              >
                {busy?.kind === kind && busy.what === 'export' ? 'Working' : 'Export'}
              </Button>
              <Button
                variant="ghost"
                size="sm"
                disabled={n === 0 || running || memory.incognito}
                onClick={() => setAsking(kind)}
              >
                Clear
              </Button>
            </>
          }
        />
        {asking === kind ? (
          <div
            role="group"
            aria-label={`Clear ${countText(kind, n)}?`}
            className="mb-3 flex flex-col gap-2 rounded-lg bg-surface-2 p-3"
          >
            <p className="font-semibold text-ink">Clear {countText(kind, n)}?</p>
            <p className="text-sm text-ink-2">{clearBody[kind]}</p>
            <div className="flex gap-2">
              <Button variant="destructive" onClick={() => void clearKind(kind)}>
                {kind === 'memories' ? 'Clear memories' : 'Clear chats'}
              </Button>
              <Button variant="ghost" onClick={() => setAsking(null)}>
                Keep them
              </Button>
            </div>
          </div>
        ) : null}
      </div>
    );
  };

  return (
    <>
      <SettingsSectionCard title="What Lumora keeps">
        {row('memories', 'Memories')}
        {row('chats', 'Chat history')}
        {hasPage(paths.brain()) ? (
          <p className="flex flex-wrap gap-2 border-t border-line py-3 text-sm text-ink-3">
            Read, edit and resume them in Brain.
            <Link to={paths.brain()} className="text-link underline-offset-2 hover:underline">
              Open Brain
            </Link>
          </p>
        ) : null}
      </SettingsSectionCard>
      {note ? (
        <p
          role={note.tone === 'err' ? 'alert' : 'status'}
          className={cn('text-sm', note.tone === 'err' ? 'text-warn' : 'text-ink-2')}
        >
          {note.text}
        </p>
      ) : null}
    </>
  );
}

function WithAssistant({ useAssistant }: { useAssistant: () => AssistantMemory }) {
  const memory = useAssistant();
  return (
    <>
      <SettingsSectionCard title="Incognito">
        <StartInIncognito memory={memory} />
        {memory.incognito ? (
          <SettingsRow
            label="Incognito is on right now"
            description="Clearing is paused while it is on, because incognito also stops anything being deleted from your notes."
            control={
              <Button variant="outline" size="sm" onClick={() => memory.setIncognito(false)}>
                Turn off
              </Button>
            }
          />
        ) : null}
      </SettingsSectionCard>
      <Keeps memory={memory} />
    </>
  );
}

export function MemorySettings() {
  const { useAssistant } = useSlots();
  return (
    <div data-slot="memory-settings" className="flex flex-col gap-(--gap-card)">
      {useAssistant ? (
        <WithAssistant useAssistant={useAssistant} />
      ) : (
        // Without the assistant there is nothing kept yet; the launch default still applies later.
        <SettingsSectionCard title="Incognito">
          <StartInIncognito memory={null} />
        </SettingsSectionCard>
      )}
    </div>
  );
}
