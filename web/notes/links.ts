import { basename, dirname, joinPath, normalisePath } from './paths';
import { splitLines } from './frontmatter';

/** What a wiki link points at: before any alias or heading, with "\" read as "/", no ".md". */
export function linkTarget(raw: string): string {
  return raw.split('|')[0].split('#')[0].trim().replace(/\\/g, '/').replace(/\.md$/i, '');
}

export type LinkResolver = (from: string, raw: string) => string | null;

interface Candidate {
  path: string;
  stem: string;
}

/** Resolves wiki links against the notes in walk order. */
export function createLinkResolver(paths: readonly string[]): LinkResolver {
  const byLower = new Map<string, string>();
  // A note whose path ends in "/" + target also has the target's last segment as its name, so
  // both fuzzy steps only look among the notes of that name.
  const byName = new Map<string, Candidate[]>();
  for (const path of paths) {
    const lower = path.toLowerCase();
    if (!byLower.has(lower)) byLower.set(lower, path);
    const stem = lower.replace(/\.md$/, '');
    const name = basename(stem);
    const bucket = byName.get(name);
    if (bucket) bucket.push({ path, stem });
    else byName.set(name, [{ path, stem }]);
  }
  // The shortest path wins; a strict comparison keeps the earlier note on a tie.
  const shortest = (candidates: readonly Candidate[], match: (c: Candidate) => boolean): string | null => {
    let best: string | null = null;
    for (const c of candidates) if (match(c) && (best === null || c.path.length < best.length)) best = c.path;
    return best;
  };

  return (from, raw) => {
    const target = linkTarget(raw);
    if (target === '') return from;
    const tries = [normalisePath(joinPath(dirname(from), target)), target.replace(/^\/+/, '')];
    for (const t of tries) {
      const hit = byLower.get(t.toLowerCase() + '.md');
      if (hit !== undefined) return hit;
    }
    const lower = target.toLowerCase().replace(/^\/+/, '');
    const named = byName.get(basename(lower)) ?? [];
    const suffix = '/' + lower;
    return shortest(named, (c) => c.stem.endsWith(suffix)) ?? shortest(named, () => true);
  };
}

export interface LinkSource {
  path: string;
  text: string;
  rawLinks: string[];
}

export interface LinkGraph {
  links: Map<string, Map<string, string | null>>;
  /** Target path → source path → the line of the source that holds the link. */
  backlinks: Map<string, Map<string, string>>;
}

const contextLimit = 220;

function contextLine(lines: readonly string[], raw: string): string {
  const needle = `[[${raw}]]`;
  const line = lines.find((l) => l.includes(needle)) ?? '';
  return Array.from(line.trim()).slice(0, contextLimit).join('');
}

export function buildLinkGraph(notes: readonly LinkSource[]): LinkGraph {
  const resolve = createLinkResolver(notes.map((n) => n.path));
  const links = new Map<string, Map<string, string | null>>();
  const backlinks = new Map<string, Map<string, string>>();
  for (const note of notes) {
    const map = new Map<string, string | null>();
    // Split once per note, and only when a link needs its line.
    let lines: string[] | null = null;
    for (const raw of note.rawLinks) {
      if (map.has(raw)) continue;
      const target = resolve(note.path, raw);
      map.set(raw, target);
      if (target === null || target === note.path) continue;
      let sources = backlinks.get(target);
      if (!sources) backlinks.set(target, (sources = new Map()));
      if (!sources.has(note.path))
        sources.set(note.path, contextLine((lines ??= splitLines(note.text)), raw));
    }
    links.set(note.path, map);
  }
  return { links, backlinks };
}
