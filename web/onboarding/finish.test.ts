import { describe, expect, it } from 'vitest';
import { finishEssentials, finishLines, type FinishAppData } from './finish';
import { offlineLive, type SetupLive } from './setup';
import { savedNotChecked } from '../ui/status';

const now = new Date(2026, 2, 10, 9, 0);
const live = (patch: Partial<SetupLive> = {}): SetupLive => ({ ...offlineLive(true, false), ...patch });
const data = (patch: Partial<FinishAppData> = {}): FinishAppData => ({
  canvasConfigured: false,
  state: 'empty',
  ai: false,
  vault: null,
  timetable: false,
  timetableError: null,
  ...patch,
});

const statusOf = (lines: ReturnType<typeof finishLines>) =>
  Object.fromEntries(lines.map((l) => [l.id, l.status]));

describe('finishLines', () => {
  it('with nothing connected, every line is off, says what is missing and links to its step', () => {
    const lines = finishLines(live(), data(), null, now);
    expect(lines.map((l) => [l.id, l.status, l.step, l.setUp])).toEqual([
      ['canvas', 'off', 'canvas', true],
      ['timetable', 'off', 'study', true],
      ['notes', 'off', 'notes', true],
      ['ai', 'off', 'ai', true],
    ]);
    expect(lines[0].missing).toBe('Units, deadlines and marks stay empty until Canvas is connected.');
  });

  it.each<[string, SetupLive, FinishAppData | null, string | null, Record<string, string>]>([
    [
      'a token and a working sync',
      live({ canvas: true }),
      data({ canvasConfigured: true, state: 'live' }),
      '2026-05-01',
      { canvas: 'connected' },
    ],
    [
      'a sync that failed',
      live({ canvas: true }),
      data({ canvasConfigured: true, state: 'error' }),
      null,
      { canvas: 'attention' },
    ],
    [
      'a token whose expiry date has passed',
      live(),
      data({ canvasConfigured: true, state: 'live' }),
      '2026-03-09',
      { canvas: 'attention' },
    ],
    [
      'an expiry date of today has not passed',
      live({ canvas: true }),
      data({ state: 'live' }),
      '2026-03-10',
      { canvas: 'connected' },
    ],
    [
      'a timetable whose last refresh failed',
      live({ timetable: true }),
      data({ timetable: true, timetableError: 'The link stopped working.' }),
      null,
      { timetable: 'attention' },
    ],
    [
      'a stored timetable in the app data only',
      live(),
      data({ timetable: true }),
      null,
      { timetable: 'connected' },
    ],
    ['a folder in the app data only', live(), data({ vault: { name: 'Uni' } }), null, { notes: 'connected' }],
    ['an AI key in the live status only', live({ ai: true }), data(), null, { ai: 'connected' }],
    [
      'the live status alone, outside the study data',
      live({ canvas: true, vault: 'Uni' }),
      null,
      null,
      { canvas: 'connected', notes: 'connected' },
    ],
    ['an expiry date without a connection stays off', live(), data(), '2026-01-01', { canvas: 'off' }],
  ])('%s', (_, l, d, expiry, expected) => {
    expect(statusOf(finishLines(l, d, expiry, now))).toMatchObject(expected);
  });

  it('a line needing attention hides the missing text but still links to its step', () => {
    const [canvas] = finishLines(
      live({ canvas: true }),
      data({ canvasConfigured: true, state: 'error' }),
      null,
      now,
    );
    expect(canvas).toMatchObject({ status: 'attention', missing: null, setUp: true });
  });

  const offline = "Couldn't reach canvas.quenby.edu.au";
  it.each<[string, FinishAppData, Record<string, string | null>]>([
    [
      'a token saved while the platform could not be reached',
      data({ canvasConfigured: true, state: 'error', error: offline }),
      { canvas: savedNotChecked, ai: null },
    ],
    [
      'a sync that failed after one had passed',
      data({ canvasConfigured: true, state: 'error', error: offline, syncedAt: now }),
      { canvas: null },
    ],
    [
      'a token the platform refused',
      data({ canvasConfigured: true, state: 'error', error: 'Canvas returned 401' }),
      { canvas: null },
    ],
    [
      'an AI key whose check could not reach its provider',
      data({ ai: true, aiUnchecked: true }),
      { ai: savedNotChecked },
    ],
    ['an AI key that passed its check', data({ ai: true }), { ai: null }],
  ])('%s says so in words', (_, d, expected) => {
    const lines = finishLines(live(), d, null, now);
    const said = Object.fromEntries(lines.map((l) => [l.id, l.statusText]));
    expect(said).toMatchObject(expected);
    for (const id of Object.keys(expected))
      if (expected[id]) expect(lines.find((l) => l.id === id)?.status).toBe('attention');
  });
});

describe('finishEssentials', () => {
  it('reads deadlines, timetable and notes folder the way the connections bar does', () => {
    expect(finishEssentials(null, live())).toEqual(['off', 'off', 'off']);
    expect(finishEssentials(data({ state: 'live', timetable: true, timetableError: 'x' }), live())).toEqual([
      'connected',
      'attention',
      'off',
    ]);
    expect(
      finishEssentials(data({ state: 'error', vault: { name: 'Uni' } }), live({ timetable: true })),
    ).toEqual(['attention', 'connected', 'connected']);
  });
});
