import { describe, expect, it } from 'vitest';

import { checkNotePath, joinPath, normalisePath, numberedPath } from './paths';

describe('normalisePath', () => {
  it.each([
    ['', '.'],
    ['.', '.'],
    ['a/./b//c/', 'a/b/c'],
    ['a/b/../c', 'a/c'],
    ['../a', '../a'],
    ['../../a/..', '../..'],
    ['a/../..', '..'],
    ['a/..', '.'],
    ['/a/../../b', '/b'],
    ['/', '/'],
    ['//server/x', '//server/x'],
    ['///x', '/x'],
  ])('%j becomes %j', (input, output) => {
    expect(normalisePath(input)).toBe(output);
  });
});

describe('joinPath', () => {
  it.each([
    ['/vault', 'a.md', '/vault/a.md'],
    ['/vault/', 'a.md', '/vault/a.md'],
    ['/vault', '/elsewhere/a.md', '/elsewhere/a.md'],
    ['', 'a.md', 'a.md'],
    ['/', 'a.md', '/a.md'],
  ])('%j + %j', (a, b, joined) => {
    expect(joinPath(a, b)).toBe(joined);
  });
});

describe('the path rule', () => {
  const outside = 'That note path is not inside your notes folder';
  it.each([
    ['../notes.md', 'markdown', outside],
    ['/Users/me/notes.md', 'markdown', outside],
    ['Week 01/../../notes.md', 'markdown', outside],
    ['.', 'markdown', outside],
    ['', 'import', outside],
    ['notes.txt', 'markdown', 'A note has to be a .md file'],
    ['tool.exe', 'import', 'Lumora does not import that kind of file'],
    ['slides.PDF/', 'markdown', 'A note has to be a .md file'],
  ] as const)('%j as %s fails with %j', (path, kind, message) => {
    expect(() => checkNotePath(path, kind)).toThrow(message);
  });

  it.each([
    ['COMP1234/./Lectures//notes.md', 'markdown', 'COMP1234/Lectures/notes.md'],
    ['a/b/../Notes.MD', 'markdown', 'a/Notes.MD'],
    ['files/Slides.PDF', 'import', 'files/Slides.PDF'],
    ['scan.jpeg', 'import', 'scan.jpeg'],
  ] as const)('%j as %s is %j', (path, kind, rel) => {
    expect(checkNotePath(path, kind)).toBe(rel);
  });
});

describe('numberedPath', () => {
  it.each([
    ['a/report.pdf', 2, 'a/report 2.pdf'],
    ['a.b/report.final.pdf', 3, 'a.b/report.final 3.pdf'],
    ['folder.v1/README', 2, 'folder.v1/README 2'],
  ])('%j number %i', (path, n, out) => {
    expect(numberedPath(path, n)).toBe(out);
  });
});
