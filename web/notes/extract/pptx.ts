// A deck read out of its own package: the words of each slide and its pictures, not the layout.
import { unzipSync } from 'fflate';
import { deckEntryBytes, maxDeckPictures, maxPictureBytes, maxSlides } from './limits';
import { base64, decodeText, tidy, unescapeXml } from './text';
import type { Slide } from './types';

export const PPTX_FALLBACK =
  'Read from the file itself: the words and the pictures, not the layout. Install Keynote for the real deck.';
export const NO_SLIDES = 'No slides could be read out of that file.';

/** The text of each paragraph element, runs joined, entities decoded, empty ones dropped. */
export function slideParagraphs(xml: string): string[] {
  const out: string[] = [];
  for (const p of xml.matchAll(/<a:p(?:\s[^>]*)?>([\s\S]*?)<\/a:p>/g)) {
    let text = '';
    for (const run of p[1].matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)) text += run[1];
    const clean = unescapeXml(text).trim();
    if (clean) out.push(clean);
  }
  return out;
}

/** Relationship id → target, external targets left out. */
export function slideRels(xml: string): Map<string, string> {
  const rels = new Map<string, string>();
  for (const m of xml.matchAll(/<Relationship\s([^>]*?)\/?>/g)) {
    const attr = (name: string) => new RegExp(`\\b${name}="([^"]*)"`).exec(m[1])?.[1];
    const id = attr('Id');
    const target = attr('Target');
    if (!id || target === undefined || attr('TargetMode') === 'External') continue;
    rels.set(id, unescapeXml(target));
  }
  return rels;
}

/** A relationship target read against the part that names it. */
export function resolvePart(from: string, target: string): string {
  const base = target.startsWith('/') ? [] : from.split('/').slice(0, -1);
  for (const segment of target.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') base.pop();
    else base.push(segment);
  }
  return base.join('/');
}

const pictureTypes: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  svg: 'image/svg+xml',
  tiff: 'image/tiff',
};

const slidePart = /^ppt\/slides\/slide(\d+)\.xml$/;
const kept = (name: string) =>
  slidePart.test(name) ||
  /^ppt\/slides\/_rels\/slide\d+\.xml\.rels$/.test(name) ||
  name.startsWith('ppt/media/');

export interface DeckText {
  slides: Slide[];
  text: string;
  /** Reading stopped before the last slide. */
  stoppedEarly: boolean;
}

export function readDeck(bytes: Uint8Array, maxChars: number): DeckText {
  let files: Record<string, Uint8Array>;
  try {
    files = unzipSync(bytes, { filter: (f) => kept(f.name) && f.originalSize <= deckEntryBytes });
  } catch {
    return { slides: [], text: '', stoppedEarly: false };
  }
  const numbered = Object.keys(files)
    .map((name) => ({ name, n: Number(slidePart.exec(name)?.[1] ?? NaN) }))
    .filter((s) => Number.isFinite(s.n))
    .sort((a, b) => a.n - b.n);
  const slides: Slide[] = [];
  const parts: string[] = [];
  let length = 0;
  let pictures = 0;
  let stoppedEarly = numbered.length > maxSlides;
  for (const [i, { name }] of numbered.slice(0, maxSlides).entries()) {
    const xml = decodeText(files[name]);
    const paragraphs = slideParagraphs(xml);
    const relsName = name.replace(/^ppt\/slides\//, 'ppt/slides/_rels/') + '.rels';
    const rels = files[relsName] ? slideRels(decodeText(files[relsName])) : new Map<string, string>();
    const images: string[] = [];
    const seen = new Set<string>();
    for (const ref of xml.matchAll(/r:embed="([^"]+)"/g)) {
      const target = rels.get(ref[1]);
      if (target === undefined || /^[a-z][a-z0-9+.-]*:/i.test(target)) continue;
      const part = resolvePart(name, target);
      if (seen.has(part)) continue;
      seen.add(part);
      const type = pictureTypes[part.slice(part.lastIndexOf('.') + 1).toLowerCase()];
      const data = files[part];
      if (!type || !data || data.length > maxPictureBytes || pictures >= maxDeckPictures) continue;
      images.push(`data:${type};base64,${base64(data)}`);
      pictures++;
    }
    const index = i + 1;
    slides.push({ index, title: paragraphs[0] ?? '', lines: paragraphs.slice(1), images });
    const part = [`## Slide ${index}`, ...paragraphs].join('\n');
    parts.push(part);
    length += part.length + 2;
    if (length > maxChars && i + 1 < Math.min(numbered.length, maxSlides)) {
      stoppedEarly = true;
      break;
    }
  }
  return { slides, text: tidy(parts.join('\n\n')), stoppedEarly };
}
