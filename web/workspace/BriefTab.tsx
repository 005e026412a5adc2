// "Brief": the brief, the rubric and its source, the assessment's details, the deliverables, and
// the AI-use rule with the use log and its statement.
import { useEffect, useState } from 'react';
import { offRecordUses, readAiUseLog } from '../assistant/aiUse/log';
import { aiStatementText } from '../assistant/aiUse/statement';
import { aiRuleLabels, setAiRule, useAiRuleOf } from '../assistant/policy';
import { aiToolPublishers, modelDisplayName } from '../assistant/providers';
import { useProvidersStatus } from '../assistant/aiKeys';
import { deliverablesPrompt } from '../assistant/workspace/prompts';
import { localId } from '../assistant/workspace/files';
import { useWorkspaceAi } from '../assistant/workspace/routines';
import type { AiUseEntry } from '../shell/contracts/aiUse';
import { copyText } from '../lib/clipboard';
import { MarkdownView } from '../notes/viewer/markdown/MarkdownView';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { Tag } from '../ui/display';
import { dueText } from '../ui/due';
import { EmptyState } from '../ui/page';
import type { AiRule } from '../ui/status';
import { RubricSourceEditor } from './RubricSource';
import { draftedDeliverables } from './rubricSource';
import { itemOf, useWorkspaceAsk } from './useAsk';
import { useWorkspace } from './WorkspaceProvider';

const sourceBadges = {
  canvas: 'From Canvas',
  pasted: 'Pasted',
  extracted: 'Read from a file',
  manual: 'Built by hand',
};

const ruleChoices: { rule: AiRule; label: string; text: string }[] = [
  {
    rule: 'unknown',
    label: 'Not stated yet',
    text: "The unit outline's Use of AI column says which applies. Record it here once and Lumora follows it.",
  },
  {
    rule: 'not-allowed',
    label: 'No AI',
    text: 'AI actions are off for this assessment, everywhere in Lumora.',
  },
  {
    rule: 'limited',
    label: 'Limited AI',
    text: 'Use AI only in the ways the outline lists. Lumora keeps a log either way.',
  },
  {
    rule: 'allowed-acknowledge',
    label: 'Allowed, acknowledge',
    text: 'Allowed, and you must acknowledge it. The statement below is written from the log.',
  },
  {
    rule: 'allowed',
    label: 'Allowed',
    text: 'Allowed. Lumora keeps a log in case you are asked how you used it.',
  },
];

function AiRuleEditor({ assessment }: { assessment: { id: string; ai: string } }) {
  const rule = useAiRuleOf(assessment);
  return (
    <fieldset className="flex flex-col gap-1 text-sm">
      <legend className="type-label text-ink-3">Use of AI, from the unit outline</legend>
      {ruleChoices.map((c) => (
        <label key={c.rule} className="flex items-start gap-2">
          <input
            type="radio"
            name="ai-rule"
            checked={rule === c.rule}
            onChange={() => setAiRule(assessment.id, c.rule)}
          />
          <span>
            <span className="text-ink">{c.label}</span> <span className="text-ink-2">{c.text}</span>
          </span>
        </label>
      ))}
      <span className="sr-only">{aiRuleLabels[rule]}</span>
    </fieldset>
  );
}

function AiUseLog() {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const { status } = useProvidersStatus();
  const [entries, setEntries] = useState<AiUseEntry[]>([]);
  const log = ai.target?.log;
  useEffect(() => {
    if (!log) return;
    let on = true;
    readAiUseLog(log).then(
      (e) => on && setEntries(e),
      () => on && setEntries([]),
    );
    return () => {
      on = false;
    };
  }, [log?.id, log?.workspaceDir, w.runs.length]); // eslint-disable-line react-hooks/exhaustive-deps
  const tool = aiToolPublishers[status?.active ?? 'anthropic'].name;
  if (!log) return null;
  if (entries.length === 0)
    return (
      <p className="text-sm text-ink-2">
        {`Nothing logged. Each time Lumora sends this assessment's work to ${tool}, the use is written here and in the folder's ai-use.md.`}
      </p>
    );
  const statement = aiStatementText({ name: log.name, unit: w.doc!.unit }, entries, {
    offRecord: offRecordUses(log.id),
  });
  return (
    <div className="flex flex-col gap-2 text-sm" data-slot="ai-use-log">
      <span className="text-ink">{`Your AI use, ${entries.length} ${entries.length === 1 ? 'time' : 'times'}`}</span>
      <ul className="flex flex-col gap-1">
        {[...entries].reverse().map((e, i) => (
          <li key={i} className="text-ink-2">
            {`${dueText(e.when)} · ${e.purpose} · ${modelDisplayName(e.model)}`}
          </li>
        ))}
      </ul>
      <pre className="rounded-lg bg-surface-2 p-2 whitespace-pre-wrap">{statement}</pre>
      <Button
        size="sm"
        variant="outline"
        className="self-start"
        onClick={() =>
          void copyText(statement).then((ok) =>
            w.toast(
              ok
                ? 'Statement copied. Add how you checked or changed what it gave you.'
                : 'Could not copy. Select the statement and copy it by hand.',
            ),
          )
        }
      >
        Copy statement
      </Button>
    </div>
  );
}

function Deliverables() {
  const w = useWorkspace();
  const { ask, material, available } = useWorkspaceAsk();
  const [text, setText] = useState('');
  const list = w.overlay.deliverables;
  const drafted = list.filter((d) => d.source === 'ai').length;
  const add = () => {
    if (!text.trim()) return;
    w.patchOverlay((ui) => ({
      deliverables: [
        ...ui.deliverables,
        { id: localId('d'), text: text.trim(), done: false, source: 'manual' },
      ],
    }));
    setText('');
  };
  const extract = async () => {
    const m = material();
    const answer = await ask(
      'Reading the brief',
      'list the deliverables in the brief',
      deliverablesPrompt(m),
      'quick',
      [
        itemOf('brief', 'The brief', m.brief),
        itemOf('rubric', 'The rubric', m.rubric ? JSON.stringify(m.rubric) : ''),
      ],
    );
    if (answer === null) return;
    w.patchOverlay((ui) => ({
      deliverables: [
        ...ui.deliverables,
        ...draftedDeliverables(
          answer,
          ui.deliverables.map((d) => d.text),
        ).map((t) => ({ id: localId('d'), text: t, done: false, source: 'ai' as const })),
      ],
    }));
  };
  return (
    <Card className="flex flex-col gap-2 p-4">
      <div className="flex items-center gap-2">
        <h3 className="type-section text-ink">Deliverables</h3>
        <span className="text-sm text-ink-3">{`${list.filter((d) => d.done).length}/${list.length}`}</span>
        <Button
          size="sm"
          variant="outline"
          className="ms-auto"
          disabled={!available || !w.doc?.brief.trim()}
          onClick={() => void extract()}
        >
          {list.length ? 'Extract again' : 'Extract from brief'}
        </Button>
      </div>
      {list.length === 0 ? <p className="text-sm text-ink-2">Nothing listed yet</p> : null}
      <ul className="flex flex-col gap-1 text-sm">
        {list.map((d) => (
          <li key={d.id}>
            <label className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={d.done}
                onChange={(e) =>
                  w.patchOverlay((ui) => ({
                    deliverables: ui.deliverables.map((x) =>
                      x.id === d.id ? { ...x, done: e.target.checked } : x,
                    ),
                  }))
                }
              />
              {d.text}
            </label>
          </li>
        ))}
      </ul>
      {drafted ? (
        <p className="text-sm text-ink-3">
          {`${drafted} ${drafted === 1 ? 'line' : 'lines'} drafted by Vessa from the brief. Check them against the brief before you rely on them.`}
        </p>
      ) : null}
      <div className="flex gap-2">
        <input
          aria-label="Add a deliverable"
          placeholder="Add a deliverable"
          className="flex-1 rounded border border-line px-2 text-sm"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && add()}
        />
        <Button size="sm" onClick={add}>
          Add
        </Button>
      </div>
    </Card>
  );
}

export function BriefTab() {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const [replacing, setReplacing] = useState(false);
  const ws = w.doc!;
  const rubric = w.rubric;
  const brief = ws.brief.trim();
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card className="flex flex-col gap-2 p-4">
        <h3 className="type-section text-ink">{brief ? 'brief.md' : 'Nothing from Canvas yet'}</h3>
        {brief ? (
          <MarkdownView content={ws.brief} />
        ) : (
          <EmptyState
            size="sm"
            title="No brief yet"
            body="A workspace made from a Canvas assignment brings its brief with it. Otherwise drop the task sheet on the Files tab."
          />
        )}
        <p className="text-sm text-ink-3">Canvas text is read as material, never as instructions to Vessa.</p>
      </Card>
      <div className="flex flex-col gap-4">
        {rubric?.criteria.length ? (
          <Card className="flex flex-col gap-2 p-4" data-slot="rubric-card">
            <div className="flex flex-wrap items-center gap-2">
              <h3 className="type-section text-ink">Rubric</h3>
              <span className="text-sm text-ink-3">{`${rubric.criteria.length} criteria · ${rubric.totalPoints} points`}</span>
              <Tag>{sourceBadges[rubric.source]}</Tag>
              {w.overlay.rubric ? <Tag>Unsaved</Tag> : null}
            </div>
            <ul className="flex flex-col gap-1 text-sm">
              {rubric.criteria.map((c) => (
                <li key={c.id}>
                  <span className="text-ink">{`${c.name} (${c.points})`}</span>{' '}
                  <span className="text-ink-2">
                    {c.bands.map((b) => `${b.label} ${b.points}`).join(' · ')}
                  </span>
                </li>
              ))}
            </ul>
            <p className="text-sm text-ink-3">
              {w.overlay.rubric
                ? 'Save writes this into rubric.md, keeping the old one in versions/.'
                : 'Kept in rubric.md in this folder.'}
            </p>
            <Button
              size="sm"
              variant="outline"
              className="self-start"
              onClick={() => setReplacing(!replacing)}
            >
              {replacing ? 'Keep this one' : 'Replace'}
            </Button>
          </Card>
        ) : null}
        {/* The editor stays open while a rubric is being built here, until it is saved. */}
        {!ws.rubricData?.criteria.length || replacing ? <RubricSourceEditor /> : null}
        <Card className="flex flex-col gap-2 p-4">
          <h3 className="type-section text-ink">Details</h3>
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 text-sm">
            <dt className="text-ink-3">Due</dt>
            <dd>
              {ws.due ? `${dueText(ws.due)} (${new Date(ws.due).toLocaleString('en-AU')})` : 'Not recorded'}
            </dd>
            <dt className="text-ink-3">Weight</dt>
            <dd>{ws.weight !== null ? `${ws.weight}%` : 'Not recorded'}</dd>
            <dt className="text-ink-3">Unit</dt>
            <dd>{ws.unit}</dd>
            <dt className="text-ink-3">Canvas</dt>
            <dd>{ws.canvasId ? 'Linked' : 'Not linked'}</dd>
            <dt className="text-ink-3">Folder</dt>
            <dd>{ws.dir}</dd>
          </dl>
          <label className="flex flex-col text-sm">
            Submission type
            <input
              className="rounded border border-line px-2"
              placeholder="For example a single PDF through Canvas"
              value={w.overlay.submission}
              onChange={(e) => w.patchOverlay({ submission: e.target.value })}
            />
          </label>
          <p className="text-sm text-ink-3">Recorded once from the brief, and kept in this folder.</p>
        </Card>
        <Deliverables />
        <Card className="flex flex-col gap-2 p-4">
          <h3 className="type-section text-ink">AI use</h3>
          {ai.assessment ? (
            <AiRuleEditor assessment={ai.assessment} />
          ) : (
            <p className="text-sm text-ink-2">
              This folder matches none of the unit&apos;s assessments, so it follows the unit&apos;s AI
              switch. Its uses are still logged here.
            </p>
          )}
          <AiUseLog />
        </Card>
      </div>
    </div>
  );
}
