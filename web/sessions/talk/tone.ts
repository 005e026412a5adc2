// A soft chime, then a low tone every 1.6 s, while Vessa thinks. Nothing sounds where the web
// view has no audio output.
type AudioContextClass = new () => AudioContext;

let shared: AudioContext | null = null;

function context(): AudioContext | null {
  if (shared) return shared;
  const g = globalThis as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  const Ctx = g.AudioContext ?? g.webkitAudioContext;
  if (!Ctx) return null;
  try {
    shared = new Ctx();
  } catch {
    return null;
  }
  return shared;
}

function tone(ctx: AudioContext, at: number, from: number, to: number, peak: number, seconds: number) {
  const osc = ctx.createOscillator();
  const filter = ctx.createBiquadFilter();
  const gain = ctx.createGain();
  osc.type = 'sine';
  osc.frequency.setValueAtTime(from, at);
  osc.frequency.exponentialRampToValueAtTime(to, at + seconds * 0.6);
  filter.type = 'lowpass';
  filter.frequency.value = 1200;
  gain.gain.setValueAtTime(0.0001, at);
  gain.gain.exponentialRampToValueAtTime(peak, at + 0.025);
  gain.gain.exponentialRampToValueAtTime(0.0001, at + seconds);
  osc.connect(filter).connect(gain).connect(ctx.destination);
  osc.start(at);
  osc.stop(at + seconds + 0.05);
}

/** Starts the thinking sound; the answer stops the repeat, and a tone already sounding finishes. */
export function thinkingTone(): () => void {
  const ctx = context();
  if (!ctx) return () => {};
  try {
    void ctx.resume().catch(() => {});
    tone(ctx, ctx.currentTime + 0.02, 330, 495, 0.05, 0.28);
  } catch {
    return () => {};
  }
  const timer = setInterval(() => {
    try {
      tone(ctx, ctx.currentTime + 0.01, 120, 80, 0.07, 0.45);
    } catch {
      // A context that cannot play stays silent.
    }
  }, 1600);
  return () => clearInterval(timer);
}
