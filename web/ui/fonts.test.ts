import { afterEach, describe, expect, it, vi } from 'vitest';
import { firstScreenFonts } from './fonts';

const docWith = (fonts: unknown) => ({ fonts }) as unknown as Document;

describe('firstScreenFonts', () => {
  afterEach(() => vi.useRealTimers());

  it('asks for each first-screen face and resolves when they have loaded', async () => {
    const load = vi.fn(() => Promise.resolve([]));
    await firstScreenFonts(docWith({ load }));
    expect(load.mock.calls.map((c: unknown[]) => c[0])).toEqual(['16px Geist', "28px 'Source Serif 4'"]);
  });

  // A failure is not waited on; a face that hangs is waited for until the deadline only.
  it.each([
    ['a face that never loads', () => new Promise(() => {}), false],
    ['a face that fails', () => Promise.reject(new Error('bad font')), true],
  ])('resolves by the deadline with %s', async (_, load, early) => {
    vi.useFakeTimers();
    let done = false;
    void firstScreenFonts(docWith({ load }), 400).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(399);
    expect(done).toBe(early);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it('resolves at once where the page has no font loading interface', async () => {
    await expect(firstScreenFonts(docWith(undefined))).resolves.toBeUndefined();
  });
});
