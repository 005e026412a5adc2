// The draft editor: draft.md with its word count, the words by heading against the outline, the
// snapshots and the diff since one of them.
import { useState } from 'react';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { EmptyState } from '../ui/page';
import { countWords, wordsByHeading, wordsText } from './draftWords';
import { diffCounts, foldDiff, foldText, lineDiff } from './lineDiff';
import { splitFrontmatter } from '../notes/frontmatter';
import { useWorkspace } from './WorkspaceProvider';

function Diff({ before, after }: { before: string; after: string }) {
  const lines = lineDiff(before, after);
  const counts = diffCounts(lines);
  return (
    <div className="flex flex-col gap-1" data-slot="draft-diff">
      <span className="text-sm text-ink-2">{`${counts.added} added · ${counts.removed} removed`}</span>
      <pre className="overflow-auto rounded-lg bg-surface-2 p-2 text-sm">
        {foldDiff(lines).map((row, i) =>
          row.kind === 'fold' ? (
            <div key={i} className="text-ink-3">
              {foldText(row.count)}
            </div>
          ) : (
            <div key={i} data-diff={row.kind}>
              {row.kind === 'add' ? (
                <>
                  <span className="sr-only">Added </span>
                  <span aria-hidden="true">+ </span>
                </>
              ) : row.kind === 'del' ? (
                <>
                  <span className="sr-only">Removed </span>
                  <span aria-hidden="true">- </span>
                </>
              ) : (
                '  '
              )}
              {row.text}
            </div>
          ),
        )}
      </pre>
    </div>
  );
}

export function DraftEditor({ onBack }: { onBack: () => void }) {
  const w = useWorkspace();
  const [chosen, setChosen] = useState<string | null>(null);
  const words = countWords(splitFrontmatter(w.draft).body);
  const byHeading = wordsByHeading(w.draft, w.overlay.outline);
  const snap = w.snapshots.find((s) => s.snapshot.path === chosen) ?? null;
  return (
    <div className="flex flex-col gap-4" data-slot="draft-editor">
      <Button size="sm" variant="ghost" className="self-start" onClick={onBack}>
        Back to the files
      </Button>
      <div className="grid gap-4 lg:grid-cols-[2fr_1fr]">
        <Card className="flex flex-col gap-2 p-4">
          <div className="flex items-center gap-3">
            <h3 className="type-section text-ink">draft.md</h3>
            <span className="text-sm text-ink-3">
              {wordsText(words)}
              {w.draft !== w.savedDraft ? ', unsaved' : ''}
            </span>
            <Button size="sm" variant="outline" className="ms-auto" onClick={() => void w.takeSnapshot()}>
              Snapshot
            </Button>
          </div>
          <textarea
            aria-label="draft.md"
            className="min-h-[360px] w-full rounded-lg border border-line bg-surface p-3 font-mono text-sm"
            placeholder="Write in markdown. Headings split the word count on the right."
            value={w.draft}
            onChange={(e) => w.setDraft(e.target.value)}
          />
          <p className="text-sm text-ink-3">
            Working in Word instead? Save the file into this folder and mark it from the Files tab.
          </p>
        </Card>
        <div className="flex flex-col gap-4">
          <Card className="flex flex-col gap-2 p-4" data-slot="words-by-heading">
            <h3 className="type-section text-ink">Words by heading</h3>
            {byHeading.hasHeadings ? (
              <ul className="flex flex-col gap-1 text-sm">
                {byHeading.sections.map((s, i) => (
                  <li key={i} className="flex justify-between gap-2">
                    <span>{s.title}</span>
                    <span>{`${s.words}${s.target !== null ? ` of ${s.target}` : ''}`}</span>
                  </li>
                ))}
                {byHeading.notStarted.map((s, i) => (
                  <li key={`n${i}`} className="flex justify-between gap-2 text-ink-3">
                    <span>{s.title}</span>
                    <span>{s.target !== null ? `Not started, ${s.target}` : 'Not started'}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <EmptyState
                size="sm"
                title="No headings yet"
                body="Start a line with # and the words under it are counted here, against the targets on the Plan tab."
              />
            )}
          </Card>
          <Card className="flex flex-col gap-2 p-4">
            <h3 className="type-section text-ink">
              Snapshots <span className="text-sm text-ink-3">{`${w.snapshots.length} kept`}</span>
            </h3>
            {w.snapshots.length === 0 ? (
              <EmptyState
                size="sm"
                title="No snapshots yet"
                body="Snapshot the draft to keep a version you can diff against later. Every save keeps one too."
              />
            ) : (
              <ul className="flex flex-col gap-1 text-sm">
                {[...w.snapshots].reverse().map(({ snapshot, text }) => (
                  <li key={snapshot.path} className="flex items-center gap-2">
                    <span>{snapshot.name}</span>
                    <span className="text-ink-3">
                      {snapshot.taken ? new Date(snapshot.taken).toLocaleString('en-AU') : snapshot.date}
                    </span>
                    {snapshot.words !== null ? (
                      <span className="text-ink-3">{wordsText(snapshot.words)}</span>
                    ) : null}
                    {text !== null ? (
                      <Button
                        size="xs"
                        variant="text"
                        className="ms-auto"
                        onClick={() => setChosen(snapshot.path)}
                      >
                        Diff
                      </Button>
                    ) : null}
                  </li>
                ))}
              </ul>
            )}
          </Card>
        </div>
      </div>
      {snap ? (
        <Card className="flex flex-col gap-2 p-4">
          <h3 className="type-section text-ink">{`Since ${snap.snapshot.name}`}</h3>
          {snap.text === null ? (
            <EmptyState
              size="sm"
              title="Nothing to diff yet"
              body="This snapshot was taken in an earlier session, so its text is not loaded. Take a new one to compare from here."
            />
          ) : (
            <Diff before={splitFrontmatter(snap.text).body} after={splitFrontmatter(w.draft).body} />
          )}
        </Card>
      ) : null}
    </div>
  );
}
