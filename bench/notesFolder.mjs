// A unit's notes folder of a student with many notes, as the notes benchmarks seed it: COMP1000
// with `count` notes in a hundred topic folders under Notes, each linking to the next and tagged.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { appDataDir, freshHome } from '../tests/e2e/webdriver.mjs';

const filler = 'Cells divide by mitosis; the phases are prophase, metaphase, anaphase and telophase. '.repeat(
  8,
);

/** A fresh home whose notes folder holds the unit and its notes, set as the app's notes folder. */
export function notesFolderHome(count) {
  const home = freshHome();
  const notes = join(home.HOME, 'Documents', 'Lumora');
  const unit = join(notes, 'COMP1000');
  mkdirSync(unit, { recursive: true });
  writeFileSync(join(unit, '_unit.md'), '# COMP1000\n');
  for (let i = 0; i < count; i++) {
    const dir = join(unit, 'Notes', `Topic ${i % 100}`);
    if (i < 100) mkdirSync(dir, { recursive: true });
    writeFileSync(
      join(dir, `Note ${i}.md`),
      `# Note ${i}\n\nSee [[Note ${(i + 1) % count}]] #tag${i % 50}\n\n${filler}\n`,
    );
  }
  const data = appDataDir(home);
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'settings.json'), JSON.stringify({ vaultPath: notes }));
  return { home, notes, unit };
}
