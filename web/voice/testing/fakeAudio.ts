// A stand-in for the page's audio context: buffer sources end when the test says, and the
// analyser answers the bytes the test sets.
import { vi } from 'vitest';

export class FakeSource {
  buffer: { length: number; sampleRate: number; numberOfChannels: number; data: Float32Array } | null = null;
  onended: (() => void) | null = null;
  started = false;
  stopped = false;
  ended = false;
  connectedTo: unknown = null;

  connect(node: unknown) {
    this.connectedTo = node;
  }
  start() {
    this.started = true;
  }
  stop() {
    this.stopped = true;
    this.end();
  }
  /** The sound has played out. */
  end() {
    if (this.ended) return;
    this.ended = true;
    this.onended?.();
  }
}

export class FakeAnalyser {
  fftSize = 2048;
  connectedTo: unknown = null;
  /** What every time-domain read answers (128 is silence). */
  bytes = 128;
  connect(node: unknown) {
    this.connectedTo = node;
  }
  getByteTimeDomainData(out: Uint8Array) {
    out.fill(this.bytes);
  }
}

export class FakeAudioContext {
  static made: FakeAudioContext[] = [];
  state: 'suspended' | 'running' | 'closed' = 'suspended';
  readonly destination = { kind: 'destination' };
  readonly sources: FakeSource[] = [];
  analysers: FakeAnalyser[] = [];

  constructor() {
    FakeAudioContext.made.push(this);
  }
  resume() {
    this.state = 'running';
    return Promise.resolve();
  }
  close() {
    this.state = 'closed';
    return Promise.resolve();
  }
  createAnalyser() {
    const a = new FakeAnalyser();
    this.analysers.push(a);
    return a;
  }
  createBuffer(numberOfChannels: number, length: number, sampleRate: number) {
    const data = new Float32Array(length);
    return { numberOfChannels, length, sampleRate, data, getChannelData: () => data };
  }
  createBufferSource() {
    const s = new FakeSource();
    this.sources.push(s);
    return s;
  }
  /** Sources that have started and not ended: what can be heard now. */
  sounding(): FakeSource[] {
    return this.sources.filter((s) => s.started && !s.ended);
  }
}

/** Installs the fake as the page's audio context for one test. */
export function installFakeAudio(): { context: () => FakeAudioContext } {
  FakeAudioContext.made = [];
  vi.stubGlobal('AudioContext', FakeAudioContext);
  return {
    context: () => {
      const c = FakeAudioContext.made.at(-1);
      if (!c) throw new Error('No audio context was made');
      return c;
    },
  };
}
