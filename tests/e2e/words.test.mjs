// The built page speaks of no Mac: every "Mac", "macOS", "⌘", "Finder", "Keychain" and "iCloud" in dist/
// is a whole string of the platform-words table (web/platform/words.ts), where each has its Linux
// form. A new text that names one of these adds its entry there instead of writing it inline.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, extname, join, relative } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const dist = join(root, 'dist');
const macWords = /\bMac\b|macOS|⌘|\bFinder\b|\bKeychain\b|\biCloud\b/g;
// What the document readers' own libraries (pdf.js, SheetJS) say of the systems and files they read:
// their platform checks and the names of old Mac file formats, not words of ours.
const libraryStrings = ['Mac', 'Unsupported Works 3 for Mac file', 'Unsupported Works 4 for Mac file'];

async function table() {
  const source = readFileSync(join(root, 'web', 'platform', 'words.ts'), 'utf8');
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  return import(`data:text/javascript;base64,${Buffer.from(outputText).toString('base64')}`);
}

function builtFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return builtFiles(path);
    return ['.js', '.html', '.css'].includes(extname(name)) ? [path] : [];
  });
}

/** Every way the bundler may write the string as a whole literal. */
function literals(text) {
  return [`\`${text}\``, JSON.stringify(text), `'${text.replace(/'/g, "\\'")}'`];
}

/** The text with every whole literal of the given strings taken out. */
function withoutTable(text, strings) {
  let out = text;
  for (const s of [...strings].sort((a, b) => b.length - a.length))
    for (const lit of literals(s)) out = out.split(lit).join('``');
  return out;
}

test('every macOS word in the built page is a string of the platform-words table', async () => {
  const { platformWords, macosOnlyWords, macosKeyGlyphs, serviceNames } = await table();
  const allowed = [
    ...Object.values(platformWords).map((forms) => forms.macos),
    ...Object.values(macosOnlyWords),
    ...Object.values(macosKeyGlyphs),
    ...Object.values(serviceNames),
    ...libraryStrings,
  ];
  const files = builtFiles(dist);
  assert.ok(
    files.some((f) => f.endsWith('.js')),
    'dist/ holds no built page: run `npm run build` first',
  );
  const strays = [];
  for (const file of files) {
    const rest = withoutTable(readFileSync(file, 'utf8'), allowed);
    for (const m of rest.matchAll(macWords))
      strays.push(`${relative(root, file)}: …${rest.slice(Math.max(0, m.index - 60), m.index + 40)}…`);
  }
  assert.deepEqual(strays, []);
});

test('the walk finds a macOS word written outside the table', () => {
  const built = 'a=`Show in Finder`,b=`Open it in Finder`,c="⌘K",d=`Keychain`;';
  const rest = withoutTable(built, ['Show in Finder', 'Keychain']);
  assert.deepEqual(
    [...rest.matchAll(macWords)].map((m) => m[0]),
    ['Finder', '⌘'],
  );
});
