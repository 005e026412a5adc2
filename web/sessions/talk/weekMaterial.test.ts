import { describe, expect, it } from 'vitest';
import { emptySession } from '../sessionRecord';
import { weekMaterial } from './weekMaterial';

describe('weekMaterial', () => {
  it('gathers the sessions, then the week notes not already in them', async () => {
    const lecture = {
      ...emptySession('BIOL1010', 'lecture', 3),
      notes: '# Osmosis\nWater moves.',
      transcript: ' ',
    };
    const tutorial = { ...emptySession('BIOL1010', 'tutorial', 3), attempt: 'Q1: towards solute' };
    const text = await weekMaterial('BIOL1010', 3, {
      session: (_, kind) => (kind === 'lecture' ? lecture : tutorial),
      desktop: () => true,
      weekNotes: async () => [
        { week: 3, name: 'Week 03 lecture notes', path: 'a', text: '# Osmosis\nWater moves.' },
        { week: 3, name: 'Week 03 lecture extra', path: 'b', text: 'Tonicity.' },
        { week: 4, name: 'Week 04 lecture notes', path: 'c', text: 'Other week.' },
      ],
    });
    expect(text).toBe(
      'Lecture notes:\n# Osmosis\nWater moves.\n\nTutorial attempt:\nQ1: towards solute\n\nWeek 03 lecture extra:\nTonicity.',
    );
  });

  it('ignores notes that cannot be read, and outside the app reads none', async () => {
    const deps = {
      session: () => null,
      desktop: () => true,
      weekNotes: async () => {
        throw new Error('no folder');
      },
    };
    expect(await weekMaterial('BIOL1010', 3, deps)).toBe('');
  });
});
