import { describe, expect, it } from 'vitest';
import {
  emptyOnboarding,
  initialSetupState,
  offlineLive,
  parseOnboarding,
  resumeStep,
  setupReducer,
  shouldOpenWizard,
  skipNote,
  stepFromParam,
  stepLabel,
  stepStatus,
  toOnboardingRecord,
  type OnboardingRecord,
  type SetupState,
} from './setup';

const now = '2026-02-01T00:00:00.000Z';
const record = (patch: Partial<OnboardingRecord>): OnboardingRecord => ({ ...emptyOnboarding(), ...patch });

describe('parseOnboarding', () => {
  it.each([
    ['not an object', 'x', emptyOnboarding()],
    ['an array', [1], emptyOnboarding()],
    ['null', null, emptyOnboarding()],
    [
      'version 1 with old names',
      { version: 1, lastStep: 'notyet', skipped: ['claude', 'connect'] },
      { version: 1, startedAt: null, completedAt: null, lastStep: 'welcome', skipped: ['welcome', 'ai'] },
    ],
    [
      'version 2 maps connect to ai only',
      { version: 2, lastStep: 'connect', skipped: ['canvas'] },
      { version: 2, startedAt: null, completedAt: null, lastStep: 'ai', skipped: ['canvas'] },
    ],
    [
      'duplicates and order',
      {
        version: 3,
        skipped: ['ai', 'canvas', 'ai', 'bogus'],
        lastStep: 'nope',
        startedAt: '',
        completedAt: 7,
      },
      { version: 3, startedAt: null, completedAt: null, lastStep: null, skipped: ['canvas', 'ai'] },
    ],
    ['a version that is not a number', { version: 'x' }, emptyOnboarding()],
  ])('%s', (_, value, expected) => {
    expect(parseOnboarding(value)).toEqual(expected);
  });
});

describe('resumeStep', () => {
  it.each([
    [record({}), 'welcome'],
    [parseOnboarding({ version: 1, lastStep: 'notyet' }), 'canvas'],
    [parseOnboarding({ version: 3, skipped: ['ai', 'canvas', 'ai'] }), 'finish'],
    [record({ lastStep: 'study', skipped: ['canvas'] }), 'notes'],
    [record({ lastStep: 'welcome', completedAt: now }), 'finish'],
    [record({ lastStep: 'finish' }), 'finish'],
  ])('%# → %s', (r, step) => {
    expect(resumeStep(r)).toBe(step);
  });
});

describe('shouldOpenWizard', () => {
  const live = offlineLive(true, false);
  it.each([
    ['nothing connected', record({}), live, true],
    ['completed', record({ completedAt: now }), live, false],
    ['outside the app', record({}), offlineLive(false, false), false],
    ['a timetable stored', record({}), { ...live, timetable: true }, false],
    ['a notes folder', record({}), { ...live, vault: '/n' }, false],
    ['an AI key', record({}), { ...live, ai: true }, false],
    ['a token', record({}), { ...live, canvas: true }, false],
  ])('%s', (_, r, l, expected) => {
    expect(shouldOpenWizard(r, l)).toBe(expected);
  });
});

describe('setupReducer', () => {
  const ready = setupReducer(initialSetupState, { type: 'hydrate', record: record({}), now });

  it('hydrates at the resume step with the steps before it done unless skipped', () => {
    const s = setupReducer(initialSetupState, {
      type: 'hydrate',
      record: record({ lastStep: 'study', skipped: ['canvas'] }),
      now,
    });
    expect(s).toEqual({
      step: 'notes',
      resolved: ['welcome', 'study'],
      skipped: ['canvas'],
      startedAt: now,
      completedAt: null,
      ready: true,
    });
  });

  it('a skipped step resolved later is done only', () => {
    let s = setupReducer(ready, { type: 'skip', step: 'welcome' });
    s = setupReducer(s, { type: 'skip', step: 'canvas' });
    expect(s.step).toBe('study');
    s = setupReducer(s, { type: 'goto', step: 'canvas' });
    s = setupReducer(s, { type: 'resolve', step: 'canvas' });
    expect(s).toMatchObject({ step: 'study', resolved: ['canvas'], skipped: ['welcome'] });
    expect(toOnboardingRecord(s)).toEqual({
      version: 3,
      startedAt: now,
      completedAt: null,
      lastStep: 'canvas',
      skipped: ['welcome'],
    });
    expect(stepStatus('canvas', s)).toBe('done');
    expect(stepStatus('welcome', s)).toBe('skipped');
    expect(stepStatus('notes', s)).toBe('todo');
  });

  it.each<[string, SetupState, Parameters<typeof setupReducer>[1], Partial<SetupState> | 'same']>([
    ['back on welcome', ready, { type: 'back' }, { step: 'welcome' }],
    ['skip on finish', { ...ready, step: 'finish' }, { type: 'skip', step: 'finish' }, 'same'],
    ['complete', ready, { type: 'complete', now }, { step: 'finish', completedAt: now }],
    [
      'restart keeps the first start',
      {
        ...ready,
        startedAt: 'first',
        completedAt: now,
        resolved: ['welcome'],
        skipped: ['ai'],
        step: 'finish',
      },
      { type: 'restart', now },
      { step: 'welcome', resolved: [], skipped: [], completedAt: null, startedAt: 'first' },
    ],
  ])('%s', (_, state, action, expected) => {
    const next = setupReducer(state, action);
    if (expected === 'same') expect(next).toBe(state);
    else expect(next).toMatchObject(expected);
  });
});

it.each([
  ['key', 'ai'],
  ['claude', 'ai'],
  ['timetable', 'study'],
  ['canvas-feed', 'canvas'],
  ['connect', 'canvas'],
  ['notes', 'notes'],
  ['finish', 'finish'],
  ['nope', null],
  [null, null],
])('stepFromParam(%s) is %s', (value, step) => {
  expect(stepFromParam(value)).toBe(step);
});

it('labels and skip notes', () => {
  expect(stepLabel('study')).toBe('Step 3 of 6, timetable');
  expect(skipNote(['notes'], 'Settings, under Connections')).toBe(
    'Notes stay read-only until a folder is set. You can set it up later in Settings, under Connections.',
  );
  expect(skipNote(['canvas', 'timetable'], 'Settings')).toMatch(/You can set them up later in Settings\.$/);
});
