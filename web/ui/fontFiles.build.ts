/// <reference types="node" />
// Build step: the app's three families as woff2 files of the latin and latin-ext subsets, served
// from the app's own origin under /fonts/ with each family's licence text, and /fonts.css naming
// them. The faces come from the @fontsource packages, renamed to the plain family names.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join } from 'node:path';
import type { HtmlTagDescriptor, Plugin } from 'vite';

interface Family {
  family: string;
  pkg: string;
  sheets: string[];
  licence: string;
  /** Drawn on the first screen: its latin face is preloaded with the page. */
  first?: true;
}

const FAMILIES: Family[] = [
  { family: 'Geist', pkg: '@fontsource-variable/geist', sheets: ['wght.css'], licence: 'geist', first: true },
  {
    family: 'Source Serif 4',
    pkg: '@fontsource-variable/source-serif-4',
    sheets: ['opsz.css'],
    licence: 'source-serif-4',
    first: true,
  },
  {
    family: 'IBM Plex Mono',
    pkg: '@fontsource/ibm-plex-mono',
    sheets: ['400.css', '500.css'],
    licence: 'ibm-plex-mono',
  },
];

const SUBSET = /-latin(-ext)?-/;

export interface FontFiles {
  /** The style sheet served as /fonts.css. */
  css: string;
  /** Path under the web root (without a leading slash) to the file's bytes. */
  files: Map<string, Uint8Array>;
  /** The files the first screen draws with, requested with the page instead of after it renders. */
  preload: string[];
}

/** One @font-face rule of a fontsource sheet, rewritten to our family name and our font folder. */
export function rewriteFace(body: string, family: string): { css: string; file: string } | null {
  const src = /src:\s*url\(\.\/files\/([^)]+\.woff2)\)\s*format\('([^']+)'\)/.exec(body);
  if (!src) return null;
  const [, file, format] = src;
  const keep = body
    .split(';')
    .map((d) => d.trim())
    .filter((d) => d && !d.startsWith('font-family') && !d.startsWith('src'));
  const sources =
    format === 'woff2-variations'
      ? `url(/fonts/${file}) format('woff2-variations'), url(/fonts/${file}) format('woff2')`
      : `url(/fonts/${file}) format('woff2')`;
  const lines = [`font-family: '${family}'`, ...keep, `src: ${sources}`];
  return { css: `@font-face {\n  ${lines.join(';\n  ')};\n}\n`, file };
}

/** Reads the chosen faces of each family's sheets and the files they name. */
export function collectFontFiles(resolveFrom: string = process.cwd()): FontFiles {
  const require = createRequire(join(resolveFrom, 'package.json'));
  const files = new Map<string, Uint8Array>();
  const preload: string[] = [];
  let css = '/* Fonts of the app, served from its own origin. Licences: /fonts/*-LICENSE.txt */\n';
  for (const f of FAMILIES) {
    const root = dirname(require.resolve(`${f.pkg}/package.json`));
    for (const sheet of f.sheets) {
      const text = readFileSync(join(root, sheet), 'utf8');
      for (const m of text.matchAll(/\/\*\s*([^*]+?)\s*\*\/\s*@font-face\s*\{([^}]*)\}/g)) {
        if (!SUBSET.test(`${m[1]}-`)) continue;
        const face = rewriteFace(m[2], f.family);
        if (!face) continue;
        css += face.css;
        if (f.first && /-latin-(?!ext-)/.test(m[1])) preload.push(`fonts/${face.file}`);
        files.set(`fonts/${face.file}`, readFileSync(join(root, 'files', basename(face.file))));
      }
    }
    files.set(`fonts/${f.licence}-LICENSE.txt`, readFileSync(join(root, 'LICENSE')));
  }
  files.set('fonts.css', new TextEncoder().encode(css));
  return { css, files, preload };
}

/** The page's preload links for the first screen's faces. */
export function preloadTags(fonts: FontFiles): HtmlTagDescriptor[] {
  return fonts.preload.map((href) => ({
    tag: 'link',
    // Fonts are fetched without credentials; a preload made otherwise would be fetched twice.
    attrs: { rel: 'preload', as: 'font', type: 'font/woff2', href: `/${href}`, crossorigin: '' },
    injectTo: 'head',
  }));
}

/** Serves the fonts on the development server and writes them into the build output. */
export function fontFiles(): Plugin {
  let cached: FontFiles | undefined;
  const get = () => (cached ??= collectFontFiles());
  return {
    name: 'lumora-font-files',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0].replace(/^\//, '');
        const body = get().files.get(path);
        if (!body) return next();
        const type = path.endsWith('.css')
          ? 'text/css'
          : path.endsWith('.woff2')
            ? 'font/woff2'
            : 'text/plain; charset=utf-8';
        res.setHeader('Content-Type', type);
        res.end(Buffer.from(body));
      });
    },
    transformIndexHtml() {
      return preloadTags(get());
    },
    generateBundle() {
      for (const [fileName, source] of get().files) this.emitFile({ type: 'asset', fileName, source });
    },
  };
}
