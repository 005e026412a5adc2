import { describe, expect, it } from 'vitest';
import {
  buildGraph,
  canvasTitle,
  graphCaption,
  groupOf,
  mostLinked,
  nodeRadius,
  type GraphNote,
} from './model';
import { clusterCentres, createLayout, fitView, stepLayout } from './layout';

const note = (path: string, ...links: string[]): GraphNote => ({
  path,
  title: path.replace(/\.md$/, ''),
  links,
});

describe('the graph model', () => {
  it.each([
    {
      name: 'a note linking to itself adds no edge',
      notes: [note('a.md', 'a.md'), note('b.md')],
      links: 0,
      degrees: { 'a.md': 0, 'b.md': 0 },
    },
    {
      name: 'two notes linking to each other add one edge, degree 1 each',
      notes: [note('a.md', 'b.md'), note('b.md', 'a.md')],
      links: 1,
      degrees: { 'a.md': 1, 'b.md': 1 },
    },
    {
      name: 'a link to a note that is not there adds nothing',
      notes: [note('a.md', 'gone.md'), note('b.md', 'a.md')],
      links: 1,
      degrees: { 'a.md': 1, 'b.md': 1 },
    },
    {
      name: 'a hub counts one per neighbour',
      notes: [note('hub.md', 'x.md', 'y.md', 'z.md'), note('x.md', 'hub.md'), note('y.md'), note('z.md')],
      links: 3,
      degrees: { 'hub.md': 3, 'x.md': 1, 'y.md': 1, 'z.md': 1 },
    },
  ])('$name', ({ notes, links, degrees }) => {
    const g = buildGraph(notes, []);
    expect(g.links).toHaveLength(links);
    expect(Object.fromEntries(g.nodes.map((n) => [n.id, n.degree]))).toEqual(degrees);
    expect(g.omitted).toBe(0);
  });

  it('keeps the 800 best linked of 1,000 notes and reports the 200 left out', () => {
    // Notes 0…399 form linked pairs and 400…998 link to nothing: the cap keeps the linked ones,
    // then the unlinked in index order.
    const notes: GraphNote[] = [];
    for (let i = 0; i < 1000; i++)
      notes.push(note(`n${i}.md`, ...(i < 400 && i % 2 === 0 ? [`n${i + 1}.md`] : [])));
    // The last note links to the first, so it is kept although it comes last.
    notes[999] = note('n999.md', 'n0.md');
    const g = buildGraph(notes, []);
    expect(g.nodes).toHaveLength(800);
    expect(g.omitted).toBe(200);
    const kept = new Set(g.nodes.map((n) => n.id));
    expect(kept.has('n999.md')).toBe(true);
    expect(kept.has('n400.md')).toBe(true);
    expect(kept.has('n798.md')).toBe(true);
    expect(kept.has('n799.md')).toBe(false);
    expect(g.links.every((l) => kept.has(l.source as string) && kept.has(l.target as string))).toBe(true);
    expect(graphCaption(g, false)).toBe(
      '800 notes, 201 links, 401 connected. Click a note to open it, drag to move it, scroll to zoom. 200 least linked notes are not shown.',
    );
    expect(graphCaption(g, true).endsWith(' Settling…')).toBe(true);
  });

  it('drops an edge whose other end falls under the cap', () => {
    const notes = [note('hub.md'), ...Array.from({ length: 801 }, (_, i) => note(`n${i}.md`, 'hub.md'))];
    notes.push(note('lone.md', 'n800.md'));
    const g = buildGraph(notes, []);
    expect(g.nodes).toHaveLength(800);
    expect(g.links.every((l) => l.source !== 'lone.md' && l.target !== 'lone.md')).toBe(true);
  });

  it.each([
    ['comp1000/Week 1/Lecture.md', 'COMP1000'],
    ['COMP1000/Notes.md', 'COMP1000'],
    ['Projects/Plan.md', 'Projects'],
    ['Welcome.md', 'Welcome'],
    ['math2001/x.md', 'math2001'],
  ])('puts %s in the cluster %s', (path, group) => {
    expect(groupOf(path, new Set(['COMP1000']))).toBe(group);
  });

  it('orders the clusters by size, then name', () => {
    const g = buildGraph(
      [
        note('b/1.md'),
        note('b/2.md'),
        note('a/1.md'),
        note('c/1.md'),
        note('comp1000/x.md'),
        note('comp1000/y.md'),
      ],
      ['COMP1000'],
    );
    expect(g.groups).toEqual(['COMP1000', 'b', 'a', 'c']);
  });

  it('lists the connected notes by degree, then title', () => {
    const g = buildGraph(
      [
        note('c.md', 'hub.md'),
        note('hub.md', 'a.md', 'b.md'),
        note('a.md'),
        note('b.md', 'a.md'),
        note('lone.md'),
      ],
      [],
    );
    expect(mostLinked(g).map((n) => [n.title, n.degree])).toEqual([
      ['hub', 3],
      ['a', 2],
      ['b', 2],
      ['c', 1],
    ]);
  });

  it.each([
    [0, 3.2],
    [1, 4.7],
    [4, 6.2],
    [100, 9],
  ])('draws a node of degree %d with radius %d', (degree, radius) => {
    expect(nodeRadius(degree)).toBeCloseTo(radius);
  });

  it.each([
    ['Short title', 'Short title'],
    ['x'.repeat(28), 'x'.repeat(28)],
    ['x'.repeat(29), `${'x'.repeat(27)}…`],
  ])('cuts the canvas title %s', (title, shown) => {
    expect(canvasTitle(title)).toBe(shown);
  });
});

describe('the layout', () => {
  it('puts the first cluster straight above the centre, at least 120 away', () => {
    const c = clusterCentres(['a', 'b'], 200, 200);
    expect(c.get('a')!.x).toBeCloseTo(100);
    expect(c.get('a')!.y).toBeCloseTo(-20);
    expect(c.get('b')!.y).toBeCloseTo(220);
    const wide = clusterCentres(['a'], 720, 460);
    expect(wide.get('a')!.y).toBeCloseTo(230 - 0.72 * 230);
  });

  it('settles, keeping linked notes nearer each other than the clusters are apart', () => {
    const notes = [note('u/a.md', 'u/b.md'), note('u/b.md'), note('v/c.md', 'v/d.md'), note('v/d.md')];
    const g = buildGraph(notes, []);
    const sim = createLayout(g, 720, 460);
    let frames = 0;
    while (!stepLayout(sim) && frames < 1000) frames++;
    expect(sim.alpha()).toBeLessThanOrEqual(0.02);
    const [a, b, c] = g.nodes;
    const d = (p: typeof a, q: typeof a) => Math.hypot(p.x! - q.x!, p.y! - q.y!);
    expect(d(a, b)).toBeLessThan(d(a, c));
  });

  it('fits the nodes with the scale kept within 0.3 … 1.4', () => {
    const at = (x: number, y: number) => ({ id: '', title: '', group: '', degree: 0, x, y });
    expect(fitView([at(0, 0), at(10, 10)], 720, 460).k).toBe(1.4);
    expect(fitView([at(0, 0), at(10000, 0)], 720, 460).k).toBe(0.3);
    const v = fitView([at(0, 0), at(632, 0), at(0, 100)], 720, 460);
    expect(v.k).toBeCloseTo(1);
    expect(v.x + v.k * 316).toBeCloseTo(360);
    expect(v.y + v.k * 50).toBeCloseTo(230);
  });
});
