import { expect, it } from 'vitest';
import { readVoicePrefs, saveVoicePrefs, VOICE_CHANGED } from './voices';

it.each([
  ['nothing stored', null, { voice: 'vessa', speed: 1 }],
  ['an old Emma without a version', '{"voice":"bf_emma","speed":1.2}', { voice: 'vessa', speed: 1.2 }],
  ['Emma chosen under version 2', '{"voice":"bf_emma","speed":1,"v":2}', { voice: 'bf_emma', speed: 1 }],
  ['another voice without a version', '{"voice":"bm_george"}', { voice: 'bm_george', speed: 1 }],
  ['a voice that is not one of hers', '{"voice":"Vessa","v":2}', { voice: 'vessa', speed: 1 }],
  ['the slowest speed', '{"voice":"af_heart","speed":0.7}', { voice: 'af_heart', speed: 0.7 }],
  ['the fastest speed', '{"speed":1.4}', { voice: 'vessa', speed: 1.4 }],
  ['too fast', '{"speed":1.5}', { voice: 'vessa', speed: 1 }],
  ['too slow', '{"speed":0.69}', { voice: 'vessa', speed: 1 }],
  ['a speed that is not a number', '{"speed":"1.2"}', { voice: 'vessa', speed: 1 }],
  ['broken JSON', '{"voice":', { voice: 'vessa', speed: 1 }],
  ['JSON that is not a record', '"bf_emma"', { voice: 'vessa', speed: 1 }],
])('%s', (_name, stored, prefs) => {
  if (stored !== null) localStorage.setItem('lumora-voice', stored);
  expect(readVoicePrefs()).toEqual(prefs);
});

it('saves with version 2, so Emma stays chosen, and tells the window', () => {
  let told = 0;
  const count = () => told++;
  window.addEventListener(VOICE_CHANGED, count);
  saveVoicePrefs({ voice: 'bf_emma', speed: 0.9 });
  window.removeEventListener(VOICE_CHANGED, count);
  expect(JSON.parse(localStorage.getItem('lumora-voice')!)).toEqual({ voice: 'bf_emma', speed: 0.9, v: 2 });
  expect(readVoicePrefs()).toEqual({ voice: 'bf_emma', speed: 0.9 });
  expect(told).toBe(1);
});
