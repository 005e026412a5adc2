import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { GraphView } from './GraphView';
import { MostLinked } from './MostLinked';
import { buildGraph, type GraphNote } from './model';

const base = {
  loading: false,
  error: null,
  hasVault: true,
  openPath: null,
  onOpen: () => undefined,
  onRetry: () => undefined,
};

describe('the graph view', () => {
  it.each([
    [{ hasVault: false }, 'Choose your notes folder in Settings to see your notes as a graph.'],
    [{ graph: buildGraph([], []) }, 'Add a wikilink between two of your notes and they show up here.'],
    [{ error: 'The notes index did not load.' }, 'The graph could not be built'],
  ])('shows %j as %j', (props, text) => {
    render(<GraphView graph={null} {...base} {...props} />);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('retries after a failure', () => {
    const onRetry = vi.fn();
    render(<GraphView graph={null} {...base} error="No." onRetry={onRetry} />);
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(onRetry).toHaveBeenCalledOnce();
  });

  it('labels the canvas and lists the first 10 clusters, then how many more', () => {
    // jsdom draws nothing; the drawing is checked in the real app.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    const notes: GraphNote[] = Array.from({ length: 12 }, (_, i) => ({
      path: `f${String(i).padStart(2, '0')}/a.md`,
      title: `a${i}`,
      links: i > 0 ? ['f00/a.md'] : [],
    }));
    render(<GraphView graph={buildGraph(notes, [])} {...base} />);
    expect(screen.getByRole('img').getAttribute('aria-label')).toBe(
      'Note graph: 12 notes, 11 links, 12 clusters',
    );
    expect(screen.getByText('2 more')).toBeTruthy();
    expect(screen.getByTestId('graph-caption').textContent).toMatch(/^12 notes, 11 links, 12 connected\./);
  });
});

describe('the most linked list', () => {
  it('marks the open note and opens a note when pressed', () => {
    const onOpen = vi.fn();
    const graph = buildGraph(
      [
        { path: 'u/hub.md', title: 'Hub', links: ['u/a.md', 'v/b.md'] },
        { path: 'u/a.md', title: 'A', links: [] },
        { path: 'v/b.md', title: 'B', links: [] },
      ],
      [],
    );
    render(<MostLinked graph={graph} hasVault openPath="u/a.md" onOpen={onOpen} />);
    expect(screen.getByText('2 clusters')).toBeTruthy();
    const items = screen.getAllByRole('button');
    expect(items.map((b) => b.textContent)).toEqual(['HubU2', 'AU1', 'BV1']);
    expect(items[1].getAttribute('aria-current')).toBe('true');
    fireEvent.click(items[0]);
    expect(onOpen).toHaveBeenCalledWith('u/hub.md');
  });

  it.each([
    [false, 'Choose your notes folder in Settings to see which notes you link to most.'],
    [true, 'Your most linked notes appear here once your notes link to each other.'],
  ])('with a folder %s and nothing linked says %j', (hasVault, text) => {
    render(
      <MostLinked
        graph={buildGraph([{ path: 'a.md', title: 'a', links: [] }], [])}
        hasVault={hasVault}
        openPath={null}
        onOpen={() => undefined}
      />,
    );
    expect(screen.getByText(text)).toBeTruthy();
  });
});
