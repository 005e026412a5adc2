// A stand-in for the desktop shell, for the built page in Chromium: the settings store of a
// student who finished setup, and a read-only notes folder held in memory. Commands it does not
// know fail as the shell's do for a missing command.
import { bridgeOver, storeOver } from '../tests/e2e/browser.mjs';
import { seenTour } from './seed.mjs';

const vault = '/home/alex/Documents/Lumora';

/** The shell's bridge over these notes (Markdown by path in the folder), with `storage`, a script
 * that fills the page's local storage, run first. */
export function standInShell(files, storage = '') {
  return `(() => {
    ${seenTour}
    ${storage}
    const vault = ${JSON.stringify(vault)};
    const files = new Map(Object.entries(${JSON.stringify(files)}).map(([k, v]) => [vault + '/' + k, v]));
    const store = new Map(Object.entries({
      completedAt: '2026-02-20T00:00:00.000Z', version: 1, startedAt: '2026-02-20T00:00:00.000Z', vaultPath: vault,
    }));
    const children = new Map([[vault, new Map()]]);
    for (const p of files.keys()) {
      const parts = p.slice(vault.length + 1).split('/');
      let dir = vault;
      parts.forEach((name, i) => {
        const path = dir + '/' + name;
        const isDirectory = i < parts.length - 1;
        children.get(dir).set(name, { name, isDirectory, isFile: !isDirectory, isSymlink: false });
        if (isDirectory && !children.has(path)) children.set(path, new Map());
        dir = path;
      });
    }
    const mtime = Date.parse('2026-03-10T00:00:00Z');
    const size = (path) => new TextEncoder().encode(files.get(path)).length;
    const info = (path) => {
      if (files.has(path)) return { isFile: true, isDirectory: false, isSymlink: false, size: size(path), mtime, atime: null, birthtime: null, readonly: true, mode: 292 };
      if (children.has(path)) return { isFile: false, isDirectory: true, isSymlink: false, size: 0, mtime, atime: null, birthtime: null, readonly: true, mode: 365 };
      throw 'No such file or directory: ' + path;
    };
    const commands = {
      // The back end answers a default for every key; the pages read these.
      settings_defaults: () => ({ vaultPath: vault, quickModel: 'claude-sonnet-5', deepModel: 'claude-opus-5' }),
      secret_exists: () => false,
      ai_providers_status: () => ({ active: null, selected: null, providers: [] }),
      ${storeOver('store')}
      'plugin:path|resolve_directory': () => '/home/alex/Documents',
      'plugin:fs|exists': (a) => files.has(a.path) || children.has(a.path),
      'plugin:fs|stat': (a) => info(a.path),
      'plugin:fs|lstat': (a) => info(a.path),
      'plugin:fs|read_dir': (a) => {
        if (!children.has(a.path)) throw 'No such file or directory: ' + a.path;
        return [...children.get(a.path).values()];
      },
      'plugin:fs|read_text_files': (a) => a.paths.map((path) =>
        files.has(path) ? { size: size(path), mtime, text: files.get(path) } : { error: 'No such file or directory: ' + path }),
      'plugin:fs|read_text_file': (a) => {
        if (!files.has(a.path)) throw 'No such file or directory: ' + a.path;
        return new TextEncoder().encode(files.get(a.path)).buffer;
      },
      'plugin:fs|watch': () => 1,
      'plugin:fs|unwatch': () => null,
      // What the notch panel would show: nothing to draw here.
      vessa_notch_publish: () => null,
    };
    ${bridgeOver('commands')}
  })();`;
}
