import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { extractText, setExtractWorkerFactory } from '../../../notes/extract';
import { buildPptx } from '../../../notes/extract/testing/fixtures';
import type { DictationOptions } from '../../dictation';
import { micStoppedRunText, Rehearsal } from './rehearsal';

// A three-slide deck read by the document reader; the student presents each slide's lines.
async function deckSlides(): Promise<{ title: string; said: string }[]> {
  setExtractWorkerFactory(() => {
    throw new Error('no workers in this test');
  });
  const bytes = buildPptx([
    { paragraphs: ['Osmosis in plant cells', 'Today, um, I will show how water moves.'] },
    { paragraphs: ['Method', 'We soaked potato strips in, like, five salt solutions for an hour.'] },
    { paragraphs: ['Findings', 'Strips in strong solutions lost mass, you know, as water left the cells.'] },
  ]);
  const result = await extractText(bytes, { name: 'deck.pptx' });
  setExtractWorkerFactory(null);
  return (result.slides ?? []).map((s) => ({ title: s.title, said: [s.title, ...s.lines].join('. ') }));
}

let now = 0;
const start = 1_000_000;

function fakeRecogniser() {
  const r = {
    options: null as DictationOptions | null,
    stops: 0,
    async start(options: DictationOptions) {
      r.options = options;
      return { stop: async () => void r.stops++ };
    },
    speak(id: string, text: string, fromS: number, toS: number | null, final = true) {
      r.options!.onSegment({
        id,
        text,
        final,
        startedAt: start + fromS * 1000,
        ...(toS !== null ? { endedAt: start + toS * 1000 } : {}),
      });
    },
  };
  return r;
}

async function at(s: number) {
  const ms = start + s * 1000 - now;
  now = start + s * 1000;
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => {
  vi.useFakeTimers();
  now = start;
});
afterEach(() => vi.useRealTimers());

describe('a rehearsal run', () => {
  it('times a deck presented slide by slide and reports its pace, fillers, pauses and sections', async () => {
    vi.useRealTimers();
    const slides = await deckSlides();
    vi.useFakeTimers();
    expect(slides.map((s) => s.title)).toEqual(['Osmosis in plant cells', 'Method', 'Findings']);
    const deck = slides.map((s) => s.said);
    const mic = fakeRecogniser();
    const run = new Rehearsal(mic, () => now);
    expect(await run.start(`${slides[0].title} 0.5\nMethod 1\nFindings, 1 min`, 150000)).toBe(true);
    mic.speak('a', deck[0], 0, 20);
    await at(20);
    expect(run.state.get().elapsedMs).toBe(20000);
    await at(25);
    run.nextSection();
    mic.speak('b', deck[1], 25, 60);
    await at(60);
    run.nextSection();
    mic.speak('c', deck[2], 61, null, false);
    await at(90);
    run.nextSection();
    expect(run.timedSections().map((s) => [s.title, s.startMs, s.targetMs])).toEqual([
      ['Osmosis in plant cells', 0, 30000],
      ['Method', 25000, 60000],
      ['Findings', 60000, 60000],
      ['Part 4', 90000, undefined],
    ]);
    run.end();
    const { report, running } = run.state.get();
    expect(running).toBe(false);
    expect(mic.stops).toBe(1);
    expect(report).toMatchObject({
      totalMs: 90000,
      targetMs: 150000,
      overBy: -60000,
      words: 39,
      overallWpm: 26,
      paceWord: 'slow',
      pauses: [{ atMs: 20000, ms: 5000 }],
      fillers: [
        { word: 'like', count: 1 },
        { word: 'um', count: 1 },
        { word: 'you know', count: 1 },
      ],
      sectionTimes: [
        { title: 'Osmosis in plant cells', ms: 25000, targetMs: 30000, over: false },
        { title: 'Method', ms: 35000, targetMs: 60000, over: false },
        { title: 'Findings', ms: 30000, targetMs: 60000, over: false },
        { title: 'Part 4', ms: 0, over: false },
      ],
    });
    expect(report!.transcript).toBe(deck.join(' '));

    expect(await run.start('', undefined)).toBe(true);
    await at(100);
    run.end();
    expect(run.state.get().lastReport?.totalMs).toBe(90000);
    expect(run.state.get().report).toMatchObject({
      totalMs: 10000,
      words: 0,
      transcript: '',
      sectionTimes: [],
    });
  });

  it('keeps the run going when the microphone stops, and says so', async () => {
    const mic = fakeRecogniser();
    const run = new Rehearsal(mic, () => now);
    await run.start('', undefined);
    mic.speak('a', 'first words', 0, 2);
    mic.options!.onError('audio_engine');
    expect(run.state.get()).toMatchObject({ running: true, error: micStoppedRunText });
    expect(mic.stops).toBe(1);
    await at(10);
    run.end();
    expect(run.state.get().report).toMatchObject({ totalMs: 10000, transcript: 'first words' });
  });

  it('does not start when the microphone will not open', async () => {
    const run = new Rehearsal(
      {
        start: async () => {
          throw new Error('no device');
        },
      },
      () => now,
    );
    expect(await run.start('Intro 1', 60000)).toBe(false);
    expect(run.state.get()).toMatchObject({
      running: false,
      error: 'The microphone could not start: no device',
    });
  });
});
