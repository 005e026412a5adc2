/// <reference types="node" />
// Build step: the brand marks of the outside services the connections list shows, read from the
// icon packages at build time so that only these few drawings reach the bundle.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { Plugin } from 'vite';

const ID = 'virtual:service-marks';

/** An SVG file's text made fit for an image: sized by its view box, without page styles. */
export function standaloneSvg(svg: string): string {
  const box = /viewBox="([\d.\s-]+)"/.exec(svg)?.[1].trim().split(/\s+/).map(Number);
  let out = svg
    .replace(/\s(width|height|style)="[^"]*"/g, '')
    .replace(/<svg\b/, box ? `<svg width="${box[2]}" height="${box[3]}"` : '<svg');
  if (!/xmlns=/.test(out)) out = out.replace(/<svg\b/, '<svg xmlns="http://www.w3.org/2000/svg"');
  return out.trim();
}

export function collectServiceMarks(resolveFrom: string = process.cwd()): Record<string, string> {
  const require = createRequire(join(resolveFrom, 'package.json'));
  // Some of these packages have no entry and none exports its package.json: find the folder.
  const pkg = (name: string) => {
    for (const base of require.resolve.paths(name) ?? []) {
      const dir = join(base, name);
      if (existsSync(join(dir, 'package.json'))) return dir;
    }
    throw new Error(`Cannot find the package ${name}`);
  };
  const file = (name: string, path: string) => readFileSync(join(pkg(name), path), 'utf8');
  const lobe = (icon: string) => standaloneSvg(file('@lobehub/icons-static-svg', `icons/${icon}.svg`));
  const vscode = JSON.parse(file('@iconify-json/vscode-icons', 'icons.json'));
  const outlook = vscode.icons['file-type-outlook'];
  const side = (n: number | undefined) => n ?? vscode.width ?? 16;
  const w = side(outlook.width);
  const h = outlook.height ?? vscode.height ?? w;
  return {
    canvas: standaloneSvg(
      file('simple-icons', 'icons/canvas.svg').replace('<svg', '<svg fill="currentColor"'),
    ),
    claude: lobe('claude-color'),
    gemini: lobe('gemini-color'),
    grok: lobe('grok'),
    openai: lobe('openai'),
    outlook: `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${outlook.body}</svg>`,
  };
}

export function serviceMarks(): Plugin {
  return {
    name: 'lumora-service-marks',
    resolveId: (id) => (id === ID ? `\0${ID}` : undefined),
    load(id) {
      if (id !== `\0${ID}`) return undefined;
      const marks = collectServiceMarks();
      return Object.entries(marks)
        .map(([name, svg]) => `export const ${name} = ${JSON.stringify(svg)};`)
        .join('\n');
    },
  };
}
