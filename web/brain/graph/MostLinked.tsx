import { EmptyState, Section, cn } from '../../ui';
import { mostLinked, type Graph } from './model';

export function MostLinked({
  graph,
  hasVault,
  openPath,
  onOpen,
}: {
  graph: Graph | null;
  hasVault: boolean;
  openPath: string | null;
  onOpen: (path: string) => void;
}) {
  const top = graph ? mostLinked(graph) : [];
  return (
    <Section title="Most linked" meta={`${graph?.groups.length ?? 0} clusters`} flush>
      {!hasVault ? (
        <EmptyState
          size="sm"
          title="No notes yet"
          body="Choose your notes folder in Settings to see which notes you link to most."
        />
      ) : top.length === 0 ? (
        <EmptyState
          size="sm"
          title="Nothing linked yet"
          body="Your most linked notes appear here once your notes link to each other."
        />
      ) : (
        <ol className="flex flex-col">
          {top.map((n) => (
            <li key={n.id}>
              <button
                type="button"
                aria-current={n.id === openPath ? 'true' : undefined}
                onClick={() => onOpen(n.id)}
                className={cn(
                  'flex w-full items-baseline gap-2 px-4 py-2 text-left hover:bg-hover',
                  n.id === openPath && 'bg-surface-2',
                )}
              >
                <span className="min-w-0 flex-1 truncate text-ink">{n.title}</span>
                <span className="font-mono text-xs text-ink-3">{n.group.toUpperCase()}</span>
                <span className="num text-sm text-ink-2">{n.degree}</span>
              </button>
            </li>
          ))}
        </ol>
      )}
    </Section>
  );
}
