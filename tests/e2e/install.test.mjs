// `make install` into a prefix of the test's own: the program, its helper, the desktop entry the
// application menu reads (checked by desktop-file-validate) and the icons; `make uninstall` takes
// every one of them away again.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = process.env.LUMORA_BUILD_DIR ?? join(root, 'build');
const id = 'com.torvinkestly.lumora';

function make(target, prefix) {
  return execFileSync('make', ['-s', '-C', root, target, `PREFIX=${prefix}`, `BUILD=${build}`], {
    encoding: 'utf8',
  });
}

function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((e) => !e.isDirectory())
    .map((e) => join(e.parentPath ?? e.path, e.name).slice(dir.length + 1))
    .sort();
}

test('make install puts Lumora in the menu, and make uninstall takes it out', () => {
  const prefix = mkdtempSync(join(tmpdir(), 'lumora-install-'));
  try {
    make('install', prefix);
    const entry = join(prefix, 'share', 'applications', `${id}.desktop`);
    execFileSync('desktop-file-validate', [entry]);
    const text = readFileSync(entry, 'utf8');
    assert.match(
      text,
      new RegExp(`^Exec=${join(prefix, 'bin', 'lumora').replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, 'm'),
    );
    assert.match(text, new RegExp(`^Icon=${id}$`, 'm'));
    assert.match(text, new RegExp(`^StartupWMClass=${id}$`, 'm'));
    // The link resolves to the program folder, where the helper lies beside the program.
    assert.equal(
      realpathSync(join(prefix, 'bin', 'lumora')),
      realpathSync(join(prefix, 'lib', 'lumora', 'lumora')),
    );
    for (const size of ['32x32', '128x128', '256x256'])
      assert.ok(existsSync(join(prefix, 'share', 'icons', 'hicolor', size, 'apps', `${id}.png`)), size);
    assert.ok(filesUnder(prefix).includes(join('lib', 'lumora', 'lumora-qlpreview')));
    // The voice's runtime library lies beside the program, where the program looks for it.
    assert.ok(filesUnder(prefix).includes(join('lib', 'lumora', 'libonnxruntime.so.1')));

    make('uninstall', prefix);
    // The menu's cache of entries may stay; nothing of Lumora's does.
    assert.deepEqual(
      filesUnder(prefix).filter((f) => !f.endsWith('mimeinfo.cache')),
      [],
    );
  } finally {
    rmSync(prefix, { recursive: true, force: true });
  }
});
