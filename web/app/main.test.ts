import { afterEach, beforeEach, expect, test, vi } from 'vitest';

const bootstrap = vi.fn();
vi.mock('./bootstrap', () => ({ bootstrap: () => bootstrap() }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  bootstrap.mockClear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

test.each([
  ['a window that draws a frame', true, 0],
  ['a hidden window that draws none', false, 100],
])('%s starts the app once, after its first paint', async (_, frames, ms) => {
  let frame: FrameRequestCallback | undefined;
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => {
    frame = cb;
    return 1;
  });
  await import('./main');
  await vi.advanceTimersByTimeAsync(0);
  expect(bootstrap).not.toHaveBeenCalled();
  if (frames) frame?.(0);
  await vi.advanceTimersByTimeAsync(ms);
  await vi.dynamicImportSettled();
  expect(bootstrap).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(200);
  await vi.dynamicImportSettled();
  expect(bootstrap).toHaveBeenCalledTimes(1);
});
