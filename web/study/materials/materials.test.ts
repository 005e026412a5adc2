import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { installFakeBridge } from '../../testing';
import {
  connectMaterials,
  downloadCanvasFile,
  downloadedFileIds,
  downloadFileName,
  moduleItemKind,
  modulesByWeek,
  pendingCanvasFiles,
  readMaterialsCache,
  treeFileEntries,
  unitModuleTree,
  weekOfModuleName,
  type MaterialsClient,
} from './materials';

describe('weeks of modules', () => {
  it.each([
    ['Week 3: Sorting', 3],
    ['WEEK_05 materials', 5],
    ['wk-12', 12],
    ['Weeks 1-2', 1],
    ['Week 007', 7],
    ['Week 14', null],
    ['Week 14 (Lecture 3)', null],
    ['Week 0', null],
    ['Lecture 4 slides', 4],
    ['Topic.09', 9],
    ['Module 2', 2],
    ['Weekly quiz 3', null],
    ['Semester 2', null],
    ['Midweek 4', null],
    ['Week 123', null],
  ])('%j is week %j', (name, week) => expect(weekOfModuleName(name)).toBe(week));

  const names = (list: string[]) => modulesByWeek(list.map((name) => ({ name }))).map((m) => m.week);

  it('takes the weeks the modules name', () => {
    const list = [...Array.from({ length: 12 }, (_, i) => `Week ${i + 1}`), 'Assessment information'];
    expect(names(list)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, null]);
    expect(names(['Start here', 'Week 2', 'Extra bits', 'Final exam preparation'])).toEqual([
      null,
      2,
      null,
      null,
    ]);
  });

  it('counts modules in order when none names a week', () => {
    const list = [
      'Welcome',
      'Readings',
      ...Array.from({ length: 14 }, (_, i) => `Part ${String.fromCharCode(65 + i)}`),
    ];
    const weeks = names(list);
    expect(weeks.slice(0, 4)).toEqual([null, null, 1, 2]);
    expect(weeks[14]).toBe(13);
    expect(weeks[15]).toBeNull();
  });

  it.each([
    ['Unit information', true],
    ['Course outline and staff', true],
    ['Assessments', true],
    ['Learning resources', true],
    ['Resources', true],
    ['Getting started', true],
    ['Introduction to the unit', true],
    ['Final exam', true],
    ['Exam revision', true],
    ['Exam week 13 tips', false],
    ['Past papers', true],
    ['Echo 360', true],
    ['Lecture recordings', true],
    ['Help and support', true],
    ['Introduction', false],
  ])('%j stands apart from the weeks: %s', (name, untied) => {
    expect(names([name, 'Topic 1'])[0]).toBe(untied ? null : weekOfModuleName(name));
  });

  it.each([
    ['Lectures and tutorial 3', 'Handout', 'Tutorials'],
    ['Week 2', 'Lecture slides', 'Lectures'],
    ['Week 2', 'Lab sheet', 'Tutorials'],
    ['Week 2 lectures', 'Problem set 1', 'Lectures'],
    ['Week 2', 'Reading list', 'Materials'],
    ['Week 2', 'Laboratory notes', 'Materials'],
  ])('%j / %j goes to %s', (module, title, kind) => expect(moduleItemKind(module, title)).toBe(kind));
});

describe('downloadFileName', () => {
  it.each([
    ['Week 1..slides.pdf', 'Week 1.slides.pdf'],
    ['.hidden. ', 'hidden'],
    ['a/b\\c\u0007.txt', 'abc.txt'],
    ['con.txt', '_con.txt'],
    ['LPT9', '_LPT9'],
    ['COM10.txt', 'COM10.txt'],
    [' .. ', 'file-42'],
    [`${'x'.repeat(196)}.pdf`, `${'x'.repeat(146)}.pdf`],
    [`${'é'.repeat(100)}`, 'é'.repeat(75)],
  ])('%j becomes %j', (raw, name) => expect(downloadFileName(raw, '42')).toBe(name));
});

// ---- Over a real notes folder and a platform that answers from tables ----

interface FakeFile {
  display_name?: string;
  size?: number;
  'content-type'?: string;
  locked?: boolean;
  url?: string;
  body?: string;
}

let vault: TestVault;
let calls: string[];
let downloads: { fileId: number; destDir: string; filename?: string }[];
let files: Record<string, FakeFile | string>;
let modules: unknown[];
let moduleItems: Record<string, unknown[]>;
let pages: Record<string, string[] | Error>;

function fakeClient(): MaterialsClient {
  return {
    canvasCourseId: async (code) => {
      calls.push(`course ${code}`);
      return '77';
    },
    canvasGetAll: async (path) => {
      calls.push(path);
      if (path === 'courses/77/modules') return modules;
      const items = /^courses\/77\/modules\/(\d+)\/items$/.exec(path);
      if (items) return moduleItems[items[1]] ?? [];
      const file = /^files\/(\d+)$/.exec(path);
      if (file) return files[file[1]] ?? { errors: [] };
      throw new Error(`unexpected ${path}`);
    },
    canvasPage: async (_course, page) => {
      calls.push(`page ${page}`);
      const answer = pages[page];
      if (answer instanceof Error) throw answer;
      return answer ?? [];
    },
    canvasDownload: async (args) => {
      downloads.push(args);
      const record = files[String(args.fileId)] as FakeFile;
      if (record.body === undefined) throw 'Canvas returned 500 for the file download';
      const name = args.filename ?? record.display_name ?? `file-${args.fileId}`;
      mkdirSync(args.destDir, { recursive: true });
      const path = join(args.destDir, name);
      writeFileSync(path, record.body);
      return { path, bytes: Buffer.byteLength(record.body), content_type: record['content-type'] ?? '' };
    },
  };
}

beforeEach(() => {
  vault = openTestVault();
  installFakeBridge();
  connectMaterials(fakeClient());
  calls = [];
  downloads = [];
  files = {};
  modules = [];
  moduleItems = {};
  pages = {};
});

afterEach(() => {
  connectMaterials(null);
  vault.cleanup();
});

const item = (fields: Record<string, unknown>) => ({ id: Math.floor(Math.random() * 1e9), ...fields });

describe('unitModuleTree', () => {
  beforeEach(() => {
    modules = [
      {
        id: 1,
        name: 'Week 1',
        position: 1,
        items: [
          item({ type: 'File', title: 'Lecture 1 slides', content_id: 501, html_url: 'https://c/501' }),
          item({ type: 'Page', title: 'Tutorial sheet', page_url: 'tut-1' }),
          item({ type: 'SubHeader', title: 'Extras' }),
          item({ type: 'WikiThing', title: 'Odd' }),
          'not an object',
        ],
      },
      { id: 2, name: 'Week 2', position: 2, items_count: 2 },
      { id: 3, name: 'Unit resources', position: 3, items_count: 0 },
      'junk',
    ];
    moduleItems = {
      '2': [
        item({ type: 'Page', title: 'Notes', page_url: 'notes-2' }),
        item({ type: 'Page', title: 'Broken' }),
        item({ type: 'Page', title: 'Fails', page_url: 'fails' }),
        item({ type: 'File', title: 'Again', content_id: '501' }),
        item({ type: 'File', title: 'Not digits', content_id: 'x1' }),
      ],
    };
    pages = {
      'tut-1': ['600', '501'],
      'notes-2': ['600', '601'],
      fails: new Error('Canvas returned 404 for pages'),
    };
  });

  it('reads modules, items, weeks and page files', async () => {
    const tree = await unitModuleTree(' comp1010 ');
    expect(tree).toMatchObject({ unitCode: 'COMP1010', courseId: '77', fileItemCount: 1, pageFileCount: 3 });
    expect(tree.modules.map((m) => [m.name, m.week, m.itemCount])).toEqual([
      ['Week 1', 1, 4],
      ['Week 2', 2, 5],
      ['Unit resources', null, 0],
    ]);
    const [first, second] = tree.modules;
    expect(first.items.map((i) => [i.type, i.kind])).toEqual([
      ['File', 'Lectures'],
      ['Page', 'Tutorials'],
      ['SubHeader', 'Materials'],
      ['Other', 'Materials'],
    ]);
    expect(first.items[0]).toMatchObject({
      contentId: '501',
      fileIds: ['501'],
      htmlUrl: 'https://c/501',
      indent: 0,
    });
    expect(second.items.map((i) => [i.title, i.fileIds, i.fileIdsError])).toEqual([
      ['Notes', ['600', '601'], null],
      ['Broken', [], 'That page has no address in Canvas'],
      ['Fails', [], 'Canvas returned 404 for pages'],
      ['Again', ['501'], null],
      ['Not digits', [], null],
    ]);

    expect(treeFileEntries(tree)).toEqual([
      {
        fileId: '501',
        title: 'Lecture 1 slides',
        module: 'Week 1',
        week: 1,
        kind: 'Lectures',
        via: 'file-item',
        itemUrl: 'https://c/501',
      },
      {
        fileId: '600',
        title: 'Tutorial sheet',
        module: 'Week 1',
        week: 1,
        kind: 'Tutorials',
        via: 'page',
        itemUrl: null,
      },
      {
        fileId: '601',
        title: 'Notes',
        module: 'Week 2',
        week: 2,
        kind: 'Materials',
        via: 'page',
        itemUrl: null,
      },
    ]);
  });

  it('reuses a tree for two minutes unless forced, per page flag', async () => {
    await unitModuleTree('COMP1010');
    const count = calls.length;
    await unitModuleTree('COMP1010');
    expect(calls.length).toBe(count);
    const bare = await unitModuleTree('COMP1010', { pageFiles: false });
    expect(bare.pageFileCount).toBe(0);
    expect(calls.filter((c) => c.startsWith('page')).length).toBe(3);
    await unitModuleTree('COMP1010', { force: true });
    expect(calls.filter((c) => c === 'courses/77/modules').length).toBe(3);
  });

  it('refuses a malformed unit code', async () => {
    await expect(unitModuleTree('COMP10')).rejects.toThrow('Unknown unit code: "COMP10"');
  });
});

describe('downloadCanvasFile', () => {
  const indexFile = () => join(vault.vault, '_lumora', 'materials.json');
  const slides: FakeFile = {
    display_name: 'Week 1 slides.pdf',
    size: 5,
    'content-type': 'application/pdf',
    url: 'https://f/1',
    body: 'PDF-1',
  };

  it('downloads into the unit folder and remembers it', async () => {
    files = { '501': { ...slides } };
    const result = await downloadCanvasFile(' 501 ', 'comp1010', 'Lectures', { subdir: 'Week 01' });
    const path = join(vault.vault, 'COMP1010', 'Lectures', 'Week 01', 'Week 1 slides.pdf');
    expect(result).toEqual({
      fileId: '501',
      unitCode: 'COMP1010',
      kind: 'Lectures',
      path,
      relativePath: 'COMP1010/Lectures/Week 01/Week 1 slides.pdf',
      name: 'Week 1 slides.pdf',
      size: 5,
      contentType: 'application/pdf',
      skipped: false,
    });
    expect(downloads).toEqual([
      { fileId: 501, destDir: join(vault.vault, 'COMP1010', 'Lectures', 'Week 01') },
    ]);
    const text = readFileSync(indexFile(), 'utf8');
    const { downloadedAt } = JSON.parse(text).files['COMP1010:501'];
    expect(text).toBe(
      JSON.stringify(
        {
          version: 1,
          files: {
            'COMP1010:501': {
              fileId: '501',
              unit: 'COMP1010',
              kind: 'Lectures',
              path: 'COMP1010/Lectures/Week 01/Week 1 slides.pdf',
              name: 'Week 1 slides.pdf',
              size: 5,
              contentType: 'application/pdf',
              downloadedAt,
            },
          },
        },
        null,
        2,
      ) + '\n',
    );
    expect(await downloadedFileIds('COMP1010')).toEqual(new Set(['501']));
  });

  it('reuses a copy of the same size without downloading', async () => {
    files = { '501': { ...slides } };
    await downloadCanvasFile('501', 'COMP1010', 'Lectures');
    const again = await downloadCanvasFile('501', 'COMP1010', 'Tutorials');
    expect(again).toMatchObject({
      skipped: true,
      kind: 'Lectures',
      relativePath: 'COMP1010/Lectures/Week 1 slides.pdf',
    });
    expect(downloads).toHaveLength(1);
  });

  it('downloads again when the copy was deleted', async () => {
    files = { '501': { ...slides } };
    const first = await downloadCanvasFile('501', 'COMP1010', 'Lectures');
    rmSync(first.path);
    const again = await downloadCanvasFile('501', 'COMP1010', 'Lectures');
    expect(again).toMatchObject({ skipped: false, name: 'Week 1 slides.pdf' });
    expect(downloads).toHaveLength(2);
  });

  it('never overwrites a copy the student changed: the new one takes the next free name', async () => {
    files = { '501': { ...slides } };
    const first = await downloadCanvasFile('501', 'COMP1010', 'Lectures');
    writeFileSync(first.path, 'PDF-1 with my highlights');
    const again = await downloadCanvasFile('501', 'COMP1010', 'Lectures');
    expect(again).toMatchObject({
      skipped: false,
      name: 'Week 1 slides 2.pdf',
      relativePath: 'COMP1010/Lectures/Week 1 slides 2.pdf',
    });
    expect(downloads[1].filename).toBe('Week 1 slides 2.pdf');
    expect(readFileSync(first.path, 'utf8')).toBe('PDF-1 with my highlights');
    expect((await readMaterialsCache()).files['COMP1010:501'].path).toBe(
      'COMP1010/Lectures/Week 1 slides 2.pdf',
    );
  });

  it('never overwrites a file it did not put there', async () => {
    files = { '501': { ...slides }, '502': { ...slides, body: 'PDF-2' } };
    vault.put('COMP1010/Lectures/Week 1 slides.pdf', 'my own');
    const a = await downloadCanvasFile('501', 'COMP1010', 'Lectures');
    const b = await downloadCanvasFile('502', 'COMP1010', 'Lectures');
    expect([a.name, b.name]).toEqual(['Week 1 slides 2.pdf', 'Week 1 slides 3.pdf']);
    expect(readFileSync(join(vault.vault, 'COMP1010/Lectures/Week 1 slides.pdf'), 'utf8')).toBe('my own');
  });

  it('takes the content type of the record when the download gives none', async () => {
    files = { '9': { display_name: 'a.txt', content_type: 'text/plain', url: 'u', body: 'x' } as FakeFile };
    expect((await downloadCanvasFile('9', '12345', 'Materials')).contentType).toBe('text/plain');
  });

  it.each([
    ['12a', 'COMP1010', 'Lectures', {}, 'Unknown file id'],
    ['1', 'COMP101', 'Lectures', {}, 'Unknown unit code: "COMP101"'],
    ['1', 'COMP1010', 'Slides', {}, 'Unknown materials folder: "Slides"'],
    ['1', 'COMP1010', 'Lectures', { subdir: ' Week 1' }, 'Unusable folder name: " Week 1"'],
    ['1', 'COMP1010', 'Lectures', { subdir: 'x'.repeat(41) }, `Unusable folder name: "${'x'.repeat(41)}"`],
    ['1', 'COMP1010', 'Lectures', { subdir: '../up' }, 'Unusable folder name: "../up"'],
  ])('refuses %j %j %j %j before reading anything', async (id, unit, folder, options, message) => {
    await expect(downloadCanvasFile(id, unit, folder as 'Lectures', options)).rejects.toThrow(message);
    expect(calls).toEqual([]);
  });

  it.each([
    ['a locked file', { ...slides, locked: true }, 'That file is locked in Canvas'],
    ['a file without an address', { ...slides, url: '' }, 'That file is locked in Canvas'],
    ['a record that is not an object', '<html>', 'Canvas returned non-JSON for files/501'],
    ['a failed download', { ...slides, body: undefined }, 'Canvas returned 500 for the file download'],
  ])('reports %s and leaves the index alone', async (_name, record, message) => {
    files = { '501': record as FakeFile };
    await expect(downloadCanvasFile('501', 'COMP1010', 'Lectures')).rejects.toThrow(message);
    expect(existsSync(indexFile())).toBe(false);
  });

  it('needs a notes folder', async () => {
    vault.settings.set('vaultPath', join(vault.base, 'missing'));
    await expect(downloadCanvasFile('501', 'COMP1010', 'Lectures')).rejects.toThrow(
      'No notes folder yet. Choose one in Settings',
    );
  });

  it('works only in the desktop app', async () => {
    connectMaterials(null);
    await expect(downloadCanvasFile('501', 'COMP1010', 'Lectures')).rejects.toThrow(
      'Course materials are only available in the Lumora desktop app',
    );
    await expect(unitModuleTree('COMP1010')).rejects.toThrow(
      'Course materials are only available in the Lumora desktop app',
    );
  });
});

describe('the materials index and pending files', () => {
  it('drops entries that break a rule and reads a broken file as empty', async () => {
    const good = {
      fileId: '1',
      unit: 'COMP1010',
      kind: 'Lectures',
      path: 'COMP1010/Lectures/a.pdf',
      name: 'a.pdf',
      size: -3,
      contentType: '',
      downloadedAt: 'x',
    };
    vault.put(
      '_lumora/materials.json',
      JSON.stringify({
        version: 1,
        files: {
          'COMP1010:1': good,
          'COMP1010:2': { ...good, fileId: '2', path: '../outside.pdf' },
          'COMP1010:3': { ...good, fileId: '3', kind: 'Slides' },
          'MATH1001:4': { ...good, fileId: '4' },
        },
      }),
    );
    expect(await readMaterialsCache()).toEqual({ version: 1, files: { 'COMP1010:1': { ...good, size: 0 } } });
    vault.put('_lumora/materials.json', '{ not json');
    expect(await readMaterialsCache()).toEqual({ version: 1, files: {} });
  });

  it('lists the files not yet downloaded', async () => {
    modules = [
      {
        id: 1,
        name: 'Week 1',
        items: [
          item({ type: 'File', title: 'A', content_id: 1 }),
          item({ type: 'File', title: 'B', content_id: 2 }),
        ],
      },
    ];
    files = { '1': { display_name: 'a.pdf', size: 1, url: 'u', body: 'a' } };
    await downloadCanvasFile('1', 'COMP1010', 'Lectures');
    expect((await pendingCanvasFiles('COMP1010')).map((e) => e.fileId)).toEqual(['2']);
    const tree = await unitModuleTree('COMP1010');
    calls = [];
    expect((await pendingCanvasFiles('COMP1010', { tree })).map((e) => e.title)).toEqual(['B']);
    expect(calls).toEqual([]);
  });
});
