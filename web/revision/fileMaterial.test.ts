import { expect, it } from 'vitest';
import { fileMaterial } from './fileMaterial';

const bytes = (text: string) => new TextEncoder().encode(text);

it('reads picked files as material and names the ones it could not read', async () => {
  const out = await fileMaterial([
    { name: 'Week 3 reading.md', bytes: bytes('# Osmosis\nWater moves.') },
    { name: 'empty.txt', bytes: bytes('   ') },
    { name: 'photo.png', bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47]), mimeType: 'image/png' },
  ]);
  expect(out.pieces).toEqual([{ name: 'Week 3 reading.md', text: '# Osmosis\nWater moves.' }]);
  expect(out.unread.map((u) => u.name)).toEqual(['empty.txt', 'photo.png']);
  expect(out.unread.every((u) => u.reason.length > 0)).toBe(true);
});
