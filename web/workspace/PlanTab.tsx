// "Plan": the outline with word targets, the brainstorm pad with Vessa's three takes, and tasks.
import { useState } from 'react';
import { localId } from '../assistant/workspace/files';
import { workspaceTaskPrompt, type WorkspaceTask } from '../assistant/workspace/prompts';
import { words } from '../platform/words';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { EmptyState } from '../ui/page';
import { itemOf, useWorkspaceAsk } from './useAsk';
import { useWorkspace } from './WorkspaceProvider';

const takes: { task: WorkspaceTask; label: string; purpose: string; mode: 'quick' | 'deep' }[] = [
  { task: 'angles', label: 'Angles', purpose: 'think of angles for the task', mode: 'quick' },
  {
    task: 'counter',
    label: 'Counterarguments',
    purpose: 'think of counterarguments to my position',
    mode: 'quick',
  },
  { task: 'marker', label: 'What a marker would ask', purpose: 'see what a marker would ask', mode: 'deep' },
];

/** The brainstorm with Vessa's answer under its own heading. */
export const withTake = (brainstorm: string, label: string, answer: string) =>
  `${brainstorm}\n\n## ${label}, from Vessa\n\n${answer.trim()}`.replace(/^\s+/, '');

function Outline() {
  const w = useWorkspace();
  const [title, setTitle] = useState('');
  const [target, setTarget] = useState('');
  const list = w.overlay.outline;
  const total = list.reduce((n, o) => n + o.target, 0);
  const move = (i: number, by: number) =>
    w.patchOverlay((ui) => {
      const next = [...ui.outline];
      const [x] = next.splice(i, 1);
      next.splice(Math.max(0, Math.min(next.length, i + by)), 0, x);
      return { outline: next };
    });
  const add = () => {
    if (!title.trim()) return;
    w.patchOverlay((ui) => ({
      outline: [
        ...ui.outline,
        { id: localId('o'), title: title.trim(), target: Math.max(0, Math.round(Number(target) || 0)) },
      ],
    }));
    setTitle('');
    setTarget('');
  };
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="outline">
      <div className="flex items-center gap-2">
        <h3 className="type-section text-ink">Outline</h3>
        <span className="text-sm text-ink-3">{`${total} words targeted`}</span>
      </div>
      {list.length === 0 ? (
        <EmptyState
          size="sm"
          title="No outline yet"
          body="Add a section below. The sections you add are the headings the draft's word count is measured against."
        />
      ) : (
        <ol className="flex flex-col gap-1 text-sm">
          {list.map((o, i) => (
            <li key={o.id} className="flex items-center gap-2">
              <span className="flex-1">{o.title}</span>
              <input
                type="number"
                step={50}
                min={0}
                aria-label={`Words for ${o.title}`}
                className="w-20 rounded border border-line px-1"
                value={o.target}
                onChange={(e) =>
                  w.patchOverlay((ui) => ({
                    outline: ui.outline.map((x) =>
                      x.id === o.id
                        ? { ...x, target: Math.max(0, Math.round(Number(e.target.value) || 0)) }
                        : x,
                    ),
                  }))
                }
              />
              <Button
                size="xs"
                variant="ghost"
                aria-label={`Move ${o.title} up`}
                disabled={i === 0}
                onClick={() => move(i, -1)}
              >
                ↑
              </Button>
              <Button
                size="xs"
                variant="ghost"
                aria-label={`Move ${o.title} down`}
                disabled={i === list.length - 1}
                onClick={() => move(i, 1)}
              >
                ↓
              </Button>
              <Button
                size="xs"
                variant="ghost"
                aria-label={`Remove ${o.title}`}
                onClick={() => w.patchOverlay((ui) => ({ outline: ui.outline.filter((x) => x.id !== o.id) }))}
              >
                ×
              </Button>
            </li>
          ))}
        </ol>
      )}
      <div className="flex gap-2">
        <input
          aria-label="Section title"
          placeholder="Section title"
          className="flex-1 rounded border border-line px-2 text-sm"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && add()}
        />
        <input
          aria-label="Words"
          placeholder="Words"
          type="number"
          step={50}
          className="w-24 rounded border border-line px-2 text-sm"
          value={target}
          onChange={(e) => setTarget(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && add()}
        />
        <Button size="sm" onClick={add}>
          Add section
        </Button>
      </div>
    </Card>
  );
}

function Brainstorm() {
  const w = useWorkspace();
  const { ask, material, available, working, stop } = useWorkspaceAsk();
  const run = async (t: (typeof takes)[number]) => {
    const m = material();
    const answer = await ask(t.label, t.purpose, workspaceTaskPrompt(m, t.task), t.mode, [
      itemOf('brief', 'The brief', m.brief),
      itemOf('draft', 'Your draft', m.draft),
      ...m.files.map((f) => itemOf('file', f.name, f.text)),
    ]);
    if (answer !== null) w.patchOverlay((ui) => ({ brainstorm: withTake(ui.brainstorm, t.label, answer) }));
  };
  return (
    <Card className="flex flex-col gap-2 p-4">
      <div className="flex flex-wrap items-center gap-2">
        <h3 className="type-section text-ink">Brainstorm</h3>
        {available
          ? takes.map((t) => (
              <Button
                key={t.task}
                size="sm"
                variant="outline"
                disabled={!!working}
                onClick={() => void run(t)}
              >
                {t.label}
              </Button>
            ))
          : null}
        {working ? (
          <Button size="sm" variant="ghost" onClick={stop}>
            Stop
          </Button>
        ) : null}
      </div>
      {working ? (
        <div role="status" className="rounded-lg bg-surface-2 p-2 text-sm whitespace-pre-wrap">
          <span className="type-label text-ink-3">{working.label}</span>
          {working.text}
        </div>
      ) : null}
      <textarea
        aria-label="Brainstorm"
        className="min-h-[200px] rounded-lg border border-line p-2 text-sm"
        placeholder={
          available
            ? "Think out loud. The three buttons above add Vessa's take under its own heading, so your own thinking stays yours."
            : `Think out loud. This pad is yours and stays on ${words.thisComputer}.`
        }
        value={w.overlay.brainstorm}
        onChange={(e) => w.patchOverlay({ brainstorm: e.target.value })}
      />
    </Card>
  );
}

function Tasks() {
  const w = useWorkspace();
  const [text, setText] = useState('');
  const [due, setDue] = useState('');
  const list = [...w.overlay.tasks].sort(
    (a, b) => Number(a.done) - Number(b.done) || (a.due || '9999').localeCompare(b.due || '9999'),
  );
  const add = () => {
    if (!text.trim()) return;
    w.patchOverlay((ui) => ({
      tasks: [...ui.tasks, { id: localId('t'), text: text.trim(), due, done: false }],
    }));
    setText('');
    setDue('');
  };
  return (
    <Card className="flex flex-col gap-2 p-4">
      <div className="flex items-center gap-2">
        <h3 className="type-section text-ink">Tasks</h3>
        <span className="text-sm text-ink-3">{`${list.filter((t) => t.done).length} of ${list.length} done`}</span>
      </div>
      {list.length === 0 ? (
        <EmptyState
          size="sm"
          title="No tasks yet"
          body="Add what needs doing and a date. They are kept in this assessment's folder."
        />
      ) : (
        <ul className="flex flex-col gap-1 text-sm">
          {list.map((t) => (
            <li key={t.id}>
              <label className="flex items-center gap-2">
                <input
                  type="checkbox"
                  checked={t.done}
                  onChange={(e) =>
                    w.patchOverlay((ui) => ({
                      tasks: ui.tasks.map((x) => (x.id === t.id ? { ...x, done: e.target.checked } : x)),
                    }))
                  }
                />
                <span className="flex-1">{t.text}</span>
                {t.due ? <span className="text-ink-3">{t.due}</span> : null}
              </label>
            </li>
          ))}
        </ul>
      )}
      <div className="flex gap-2">
        <input
          aria-label="Task"
          className="flex-1 rounded border border-line px-2 text-sm"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && add()}
        />
        <input aria-label="Task date" type="date" value={due} onChange={(e) => setDue(e.target.value)} />
        <Button size="sm" onClick={add}>
          Add
        </Button>
      </div>
    </Card>
  );
}

function Targets() {
  const w = useWorkspace();
  const list = w.overlay.outline;
  return (
    <Card className="flex flex-col gap-2 p-4">
      <h3 className="type-section text-ink">Targets</h3>
      <ul className="flex flex-col gap-1 text-sm">
        {list.map((o) => (
          <li key={o.id} className="flex justify-between">
            <span>{o.title}</span>
            <span>{o.target > 0 ? o.target : 'none'}</span>
          </li>
        ))}
        <li className="flex justify-between font-semibold">
          <span>Total</span>
          <span>{list.reduce((n, o) => n + o.target, 0)}</span>
        </li>
      </ul>
    </Card>
  );
}

export function PlanTab() {
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Outline />
      <Brainstorm />
      <Tasks />
      <Targets />
    </div>
  );
}
