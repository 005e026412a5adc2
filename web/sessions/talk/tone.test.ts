import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe('thinkingTone', () => {
  it('is silent where there is no audio output', async () => {
    vi.stubGlobal('AudioContext', undefined);
    const { thinkingTone } = await import('./tone');
    expect(() => thinkingTone()()).not.toThrow();
  });

  it('chimes once, then repeats a low tone every 1.6 s until stopped', async () => {
    vi.useFakeTimers();
    const starts: number[] = [];
    const param = () => ({ value: 0, setValueAtTime() {}, exponentialRampToValueAtTime() {} });
    const node = () => ({ connect: (n: unknown) => n, frequency: param(), gain: param(), type: '' });
    class FakeContext {
      currentTime = 0;
      destination = {};
      resume = async () => {};
      createOscillator = () => ({ ...node(), start: () => starts.push(1), stop() {} });
      createBiquadFilter = node;
      createGain = node;
    }
    vi.stubGlobal('AudioContext', FakeContext);
    const { thinkingTone } = await import('./tone');
    const stop = thinkingTone();
    expect(starts).toHaveLength(1);
    vi.advanceTimersByTime(3300);
    expect(starts).toHaveLength(3);
    stop();
    vi.advanceTimersByTime(5000);
    expect(starts).toHaveLength(3);
  });
});
