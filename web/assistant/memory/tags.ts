// The [[memory:<id>]] tags the model puts on claims from memory notes.

const tagPattern = /\[\[memory:([A-Za-z0-9-]{1,120})\]\]/g;

/** One replace pass with the old-to-new position of every character (and of the end). */
function replaceMapped(text: string, pattern: RegExp, replacement: string): { text: string; map: number[] } {
  const map: number[] = new Array<number>(text.length + 1);
  let out = '';
  let last = 0;
  for (const m of text.matchAll(pattern)) {
    const at = m.index;
    for (let i = last; i < at; i++) map[i] = out.length + (i - last);
    out += text.slice(last, at);
    const start = out.length;
    for (let i = at; i < at + m[0].length; i++) map[i] = start;
    out += replacement;
    last = at + m[0].length;
  }
  for (let i = last; i <= text.length; i++) map[i] = out.length + (i - last);
  out += text.slice(last);
  return { text: out, map };
}

export interface StrippedAnswer {
  text: string;
  /** Where a character of the answer stands in the stripped text. */
  position(old: number): number;
}

/** An answer without memory tags, with the spaces a removed tag left tidied. */
export function stripMemoryTags(text: string): StrippedAnswer {
  const passes = [replaceMapped(text, tagPattern, '')];
  passes.push(replaceMapped(passes[0].text, /[ \t]{2,}/g, ' '));
  passes.push(replaceMapped(passes[1].text, /[ \t]+(?=[.,;:!?])/g, ''));
  return {
    text: passes[2].text,
    position: (old) => {
      let p = Math.max(0, Math.min(old, text.length));
      for (const pass of passes) p = pass.map[p];
      return p;
    },
  };
}

/** The distinct memory ids an answer cites, in order. */
export function memoryTagsOf(text: string): string[] {
  return [...new Set([...text.matchAll(tagPattern)].map((m) => m[1]))];
}
