// The Graph tab: the notes graph built once from the notes index, beside the most linked notes.
import { useEffect, useState } from 'react';
import { notesIndex, type NotesIndex } from '../../notes';
import { messageOf } from '../../lib/errorText';
import { buildGraph, type Graph, type GraphNote } from './model';
import { GraphView } from './GraphView';
import { MostLinked } from './MostLinked';

export function graphNotes(index: NotesIndex): GraphNote[] {
  return [...index.notes.values()].map((n) => ({
    path: n.path,
    title: n.title,
    links: [...new Set([...n.links.values()].filter((t): t is string => t !== null))],
  }));
}

export function GraphTab({
  hasVault,
  units,
  openPath,
  onOpen,
}: {
  hasVault: boolean;
  units: readonly string[];
  openPath: string | null;
  onOpen: (path: string) => void;
}) {
  const [graph, setGraph] = useState<Graph | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [attempt, setAttempt] = useState(0);
  const unitKey = units.join(' ');

  useEffect(() => {
    if (!hasVault) return;
    let live = true;
    setLoading(true);
    setError(null);
    notesIndex({ force: attempt > 0 })
      .then((index) => live && setGraph(buildGraph(graphNotes(index), unitKey.split(' ').filter(Boolean))))
      .catch((e) => live && setError(messageOf(e, () => 'The notes index did not load.')))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [hasVault, attempt, unitKey]);

  return (
    <div className="grid grid-cols-1 gap-4 lg:grid-cols-[minmax(0,1fr)_18rem]">
      <div className="min-w-0">
        <GraphView
          graph={graph}
          loading={loading}
          error={error}
          hasVault={hasVault}
          openPath={openPath}
          onOpen={onOpen}
          onRetry={() => setAttempt((a) => a + 1)}
        />
      </div>
      {/* A section spans the page grid's twelve columns; the wrapper keeps it in its own cell. */}
      <div className="min-w-0">
        <MostLinked graph={graph} hasVault={hasVault} openPath={openPath} onOpen={onOpen} />
      </div>
    </div>
  );
}
