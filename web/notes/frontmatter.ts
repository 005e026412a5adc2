// Front matter, titles, tags and links as the notes index reads them.

export interface FrontmatterSplit {
  /** The lines between the fences, without the fences; "" when the text has none. */
  frontmatter: string;
  body: string;
}

const BOM = '\uFEFF';

/**
 * Splits a note into front matter and body. The block opens with a first line "---" and closes at
 * the next line that is exactly "---"; CRLF line ends count the same as LF. A block that is never
 * closed is not front matter, so the whole note stays body rather than vanishing into metadata.
 * A byte-order mark belongs to neither part.
 */
export function splitFrontmatter(text: string): FrontmatterSplit {
  const src = text.startsWith(BOM) ? text.slice(1) : text;
  const open = /^---\r?\n/.exec(src);
  if (!open) return { frontmatter: '', body: src };
  let pos = open[0].length;
  for (;;) {
    const nl = src.indexOf('\n', pos);
    const end = nl < 0 ? src.length : nl;
    const line = src.slice(pos, end).replace(/\r$/, '');
    if (line === '---') {
      return {
        frontmatter: src.slice(open[0].length, pos).replace(/\r?\n$/, ''),
        body: src.slice(end).replace(/^[\r\n]+/, ''),
      };
    }
    if (nl < 0) return { frontmatter: '', body: src };
    pos = nl + 1;
  }
}

export function splitLines(text: string): string[] {
  return text.split(/\r\n|\n|\r/);
}

function stripQuoteRuns(item: string): string {
  return item
    .trim()
    .replace(/^["']+|["']+$/g, '')
    .trim();
}

/** The tags a front-matter block lists, in one of its three written forms. */
export function frontmatterTags(frontmatter: string): string[] {
  if (frontmatter === '') return [];
  const lines = splitLines(frontmatter);
  for (const line of lines) {
    const m = /^tags:[ \t]*\[(.*)\][ \t]*$/.exec(line);
    if (m) return m[1].split(',').map(stripQuoteRuns).filter(Boolean);
  }
  for (let i = 0; i < lines.length; i++) {
    if (!/^tags:[ \t]*$/.test(lines[i])) continue;
    const items: string[] = [];
    for (let j = i + 1; j < lines.length; j++) {
      const m = /^[ \t]*-[ \t]*(.*)$/.exec(lines[j]);
      if (!m) break;
      items.push(m[1]);
    }
    if (items.length > 0) return items.map(stripQuoteRuns).filter(Boolean);
  }
  for (const line of lines) {
    const m = /^tags:[ \t]*(\S.*)$/.exec(line);
    if (m) return m[1].split(/[\s,]+/).filter(Boolean);
  }
  return [];
}

/** The note's title: front-matter `title`, else its first "# " heading, else its file name. */
export function noteTitle(frontmatter: string, body: string, path: string): string {
  for (const line of splitLines(frontmatter)) {
    if (!line.startsWith('title:')) continue;
    const title = line.slice('title:'.length).trim().replace(/^["']/, '').replace(/["']$/, '').trim();
    // An empty title would leave the note nameless in every list, so it falls through.
    if (title) return title;
    break;
  }
  for (const line of splitLines(body)) {
    const m = /^#[ \t]+(\S.*)$/.exec(line);
    if (m) return m[1].trim();
  }
  return path.slice(path.lastIndexOf('/') + 1).replace(/\.md$/, '');
}

/** Inline hashtags of a body, in order of appearance. */
export function hashtags(body: string): string[] {
  const found: string[] = [];
  for (const m of body.matchAll(/(^|[^\p{L}\p{N}_/&#])#([A-Za-z][\p{L}\p{N}_/-]*)/gu)) found.push(m[2]);
  return found;
}

/** The inner texts of the wiki links, in order of appearance. */
export function wikiLinks(text: string): string[] {
  return Array.from(text.matchAll(/!?\[\[([^\]\r\n]+)\]\]/g), (m) => m[1]);
}

export function uniqueInOrder(items: string[]): string[] {
  return [...new Set(items)];
}

/**
 * A text value in its quoted front-matter form. Control characters and every kind of line break
 * become spaces, so a value can never end its line and forge a key of its own.
 */
export function quoteFrontmatterValue(value: string): string {
  const flat = value
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return '"' + flat.replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '"';
}
