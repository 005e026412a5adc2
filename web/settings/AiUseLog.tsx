// The AI-use log: every assessment AI was used on, and the statement its unit asks for.

import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { aiToolPublishers, modelDisplayName, providerOfUse } from '../assistant/providers';
import { copyText } from '../lib/clipboard';
import { DataGrid } from '../ui/dataGrid';
import { plural } from '../lib/text';
import { shortDateYear, timeHHMM } from '../study/terms/dates';
import { useSelectedParam } from '../lib/useSelectedParam';
import { useZazOptional } from '../study/data/ZazProvider';
import type { AiUseEntry, AssignmentWorkspace } from '../shell/contracts/assistant';
import { useSlots } from '../shell/registry';
import { Button } from '../ui/button';
import { Tag } from '../ui/display';
import { EmptyState } from '../ui/page';
import { SegmentedControl } from '../ui/segmented';
import type { UnitColour } from '../ui/units';
import { SettingsSectionCard, SkeletonRow } from '../ui/settingsControls';

export interface LoggedAssessment {
  id: string;
  name: string;
  unit: string;
  entries: AiUseEntry[];
}

interface LogSource {
  assessments: readonly { id: string; name: string; unit: string }[];
  units: readonly string[];
  useWorkspaces?: (unit: string) => Promise<AssignmentWorkspace[]>;
  findWorkspace?: (
    a: { id: string; name: string; unit: string },
    w: readonly AssignmentWorkspace[],
  ) => AssignmentWorkspace | null | undefined;
  readAiUseLog: (a: { id: string; name: string; workspaceDir?: string | null }) => Promise<AiUseEntry[]>;
}

const lastUse = (a: LoggedAssessment) => Math.max(...a.entries.map((e) => Date.parse(e.when) || 0));

/** The assessments with AI use, the one used most recently first; a failed read counts as none. */
export async function gatherAiUse(source: LogSource): Promise<LoggedAssessment[]> {
  const workspaces = new Map<string, AssignmentWorkspace[]>();
  await Promise.all(
    source.units.map(async (unit) => {
      workspaces.set(unit, (await source.useWorkspaces?.(unit).catch(() => [])) ?? []);
    }),
  );
  const logged = await Promise.all(
    source.assessments.map(async (a) => {
      const workspace = source.findWorkspace?.(a, workspaces.get(a.unit) ?? []) ?? null;
      const entries = await source
        .readAiUseLog({ id: a.id, name: a.name, workspaceDir: workspace?.path ?? null })
        .catch(() => []);
      return { id: a.id, name: a.name, unit: a.unit, entries };
    }),
  );
  return logged.filter((a) => a.entries.length > 0).sort((x, y) => lastUse(y) - lastUse(x));
}

const withoutClosing = (text: string) => text.trim().replace(/[.!?]+$/, '');

export function UseDrawer({ logged, onClose }: { logged: LoggedAssessment | null; onClose: () => void }) {
  const { loggedAiStatement } = useSlots();
  const [appendix, setAppendix] = useState(false);
  const [copied, setCopied] = useState<{ text: string; ok: boolean } | null>(null);
  const statement =
    logged && loggedAiStatement
      ? loggedAiStatement({ id: logged.id, name: logged.name, unit: logged.unit }, logged.entries, {
          appendix,
        })
      : '';
  const newest = logged
    ? [...logged.entries].sort((a, b) => (Date.parse(b.when) || 0) - (Date.parse(a.when) || 0))
    : [];
  return (
    <DialogPrimitive.Root open={!!logged} onOpenChange={(open) => !open && onClose()}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-60 bg-scrim" />
        <DialogPrimitive.Content
          aria-describedby={undefined}
          data-slot="ai-use-drawer"
          className="fixed top-0 right-0 z-60 flex h-full w-full max-w-[520px] flex-col gap-4 overflow-y-auto bg-surface p-6 shadow-sheet outline-none"
        >
          {logged ? (
            <>
              <div className="flex items-start gap-2">
                <div className="flex min-w-0 flex-col gap-1">
                  <span className="type-label text-ink-3">AI use on this assessment</span>
                  <span className="text-sm text-ink-2">{`${logged.unit} · ${plural(logged.entries.length, 'use')}`}</span>
                  <DialogPrimitive.Title className="type-title text-ink">{logged.name}</DialogPrimitive.Title>
                </div>
                <DialogPrimitive.Close
                  aria-label="Close"
                  className="ms-auto inline-flex size-8 items-center justify-center rounded-full text-ink-2 hover:text-ink"
                >
                  <X className="size-4" aria-hidden="true" />
                </DialogPrimitive.Close>
              </div>
              <section aria-label="Your AI statement" className="flex flex-col gap-2">
                <h3 className="type-section text-ink">Your AI statement</h3>
                <SegmentedControl
                  label="Statement length"
                  value={appendix ? 'each' : 'statement'}
                  onChange={(v) => setAppendix(v === 'each')}
                  options={[
                    { value: 'statement', label: 'Statement' },
                    { value: 'each', label: 'With each use' },
                  ]}
                />
                <pre className="rounded-lg bg-surface-2 p-3 text-sm whitespace-pre-wrap text-ink select-text">
                  {statement}
                </pre>
                <p className="text-sm text-ink-3">
                  It says only what the log knows. Add how you checked or changed what you used before you
                  submit.
                </p>
                <div className="flex items-center gap-3">
                  <Button
                    variant="outline"
                    size="sm"
                    onClick={() => void copyText(statement).then((ok) => setCopied({ text: statement, ok }))}
                  >
                    Copy statement
                  </Button>
                  {copied && copied.text === statement ? (
                    <span role="status" className="text-sm text-ink-2">
                      {copied.ok
                        ? 'Copied. Paste it where your unit asks for it.'
                        : "Couldn't copy. Select the text and copy it."}
                    </span>
                  ) : null}
                </div>
              </section>
              <section aria-label="Each use" className="flex flex-col gap-3">
                <h3 className="type-section text-ink">Each use</h3>
                <ol className="flex flex-col gap-3">
                  {newest.map((e, i) => {
                    const at = new Date(e.when);
                    const tool = aiToolPublishers[providerOfUse(e)];
                    return (
                      <li key={`${e.when}-${i}`} className="flex flex-col gap-0.5 text-sm">
                        <span className="text-ink-3">{`${shortDateYear(at)} · ${timeHHMM(at)} · ${modelDisplayName(e.model)}, ${tool.publisher}`}</span>
                        <span className="text-ink">{`To ${withoutClosing(e.purpose)}`}</span>
                        {e.excerpt ? <q className="text-ink-2">{e.excerpt}</q> : null}
                      </li>
                    );
                  })}
                </ol>
              </section>
            </>
          ) : null}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}

function Log({ readAiUseLog }: { readAiUseLog: LogSource['readAiUseLog'] }) {
  const zaz = useZazOptional();
  const { useWorkspaces, findWorkspace } = useSlots();
  const [logged, setLogged] = useState<LoggedAssessment[] | null>(null);
  const { id, open, close } = useSelectedParam('log');
  const assessments = zaz?.assessments;
  const units = zaz?.units;

  useEffect(() => {
    let live = true;
    gatherAiUse({
      assessments: assessments ?? [],
      units: (units ?? []).map((u) => u.code),
      useWorkspaces,
      findWorkspace,
      readAiUseLog,
    }).then(
      (found) => live && setLogged(found),
      () => live && setLogged([]),
    );
    return () => {
      live = false;
    };
  }, [assessments, units, readAiUseLog, useWorkspaces, findWorkspace]);

  const tone = (code: string): UnitColour | null => zaz?.unitTone[code] ?? null;
  return (
    <SettingsSectionCard title="AI-use log" meta={logged ? plural(logged.length, 'deadline') : undefined}>
      <p className="py-3 text-sm text-ink-2">
        Each time you use AI on an assessment, Lumora notes the model, the day and what it was for, beside the
        assessment&apos;s files. Open one to write the acknowledgement your unit asks for.
      </p>
      {logged === null ? (
        <>
          <SkeletonRow />
          <SkeletonRow />
        </>
      ) : (
        <div className="pb-3">
          <DataGrid
            label="AI use by deadline"
            rows={logged}
            rowKey={(r) => r.id}
            selectedKey={id}
            onOpen={(r) => open(r.id)}
            columns={[
              { key: 'name', header: 'Deadline', cell: (r) => r.name },
              {
                key: 'unit',
                header: 'Unit',
                width: 120,
                cell: (r) => <Tag tone={tone(r.unit)}>{r.unit}</Tag>,
              },
              { key: 'uses', header: 'Uses', width: 64, numeric: true, cell: (r) => r.entries.length },
              {
                key: 'last',
                header: 'Last used',
                width: 120,
                cell: (r) => shortDateYear(new Date(lastUse(r))),
              },
            ]}
            empty={
              <EmptyState
                title="Nothing logged yet."
                body="When you use AI on an assessment, it is noted here, ready for your AI statement."
              />
            }
          />
        </div>
      )}
      <UseDrawer logged={logged?.find((r) => r.id === id) ?? null} onClose={close} />
    </SettingsSectionCard>
  );
}

/** Nothing without the assistant: it is what writes the log. */
export function AiUseLog() {
  const { readLoggedAiUse } = useSlots();
  return readLoggedAiUse ? <Log readAiUseLog={readLoggedAiUse} /> : null;
}
