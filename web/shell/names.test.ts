import assert from 'node:assert/strict';
import { test } from 'node:test';

import { baseName, discardMessage, displayName, fileNameOf, windowTitle } from './names.ts';

test('the display name is the last path component on either separator, or Untitled', () => {
  const cases: [string | null, string][] = [
    [null, 'Untitled'],
    ['song.brindlet', 'song.brindlet'],
    ['/home/a/song.brindlet', 'song.brindlet'],
    ['C:\\Users\\a\\riff.brindlet', 'riff.brindlet'],
    ['C:\\mixed/dir\\last.brindlet', 'last.brindlet'],
    ['/a\\b/c', 'c'],
    ['/trailing/', ''],
  ];
  for (const [path, name] of cases) assert.equal(displayName(path), name, String(path));
});

test('the base name drops only an exact lower-case .brindlet at the very end', () => {
  const cases: [string | null, string][] = [
    [null, 'Untitled'],
    ['/a/song.brindlet', 'song'],
    ['/a/song.BRINDLET', 'song.BRINDLET'],
    ['/a/song.brindlet.bak', 'song.brindlet.bak'],
    ['/a/.brindlet', ''],
    ['/a/song', 'song'],
    ['/x.brindlet/song', 'song'],
  ];
  for (const [path, name] of cases) assert.equal(baseName(path), name, String(path));
});

test('file names of chosen export paths', () => {
  assert.equal(fileNameOf('/tmp/out/song.gp'), 'song.gp');
  assert.equal(fileNameOf('D:\\tabs\\song.txt'), 'song.txt');
  assert.equal(fileNameOf('plain.gp'), 'plain.gp');
});

test('the window title marks unsaved work and ends in the product name', () => {
  assert.equal(windowTitle(false, null), 'Untitled — Brindlet');
  assert.equal(windowTitle(true, null), '● Untitled — Brindlet');
  assert.equal(windowTitle(true, '/a/song.brindlet'), '● song.brindlet — Brindlet');
});

test('the discard question quotes the display name', () => {
  assert.equal(discardMessage(null), '"Untitled" has unsaved changes. Discard them?');
  assert.equal(discardMessage('/a/b/song.brindlet'), '"song.brindlet" has unsaved changes. Discard them?');
});
