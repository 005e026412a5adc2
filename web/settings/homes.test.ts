import { expect, test } from 'vitest';
import {
  isSettingOn,
  normaliseNoNotchHome,
  normaliseVessaHome,
  peekOnHover,
  vessaHomeDescription,
} from './homes';

test.each([
  [
    'notch',
    true,
    'nothing',
    'Vessa sits in the notch and takes no screen. Click it, swipe down on it, or press Ctrl+Shift+O to open it.',
  ],
  [
    'notch',
    false,
    'pill',
    'This computer has no notch right now, so Vessa is a small pill at the top of the screen.',
  ],
  ['notch', false, 'nothing', 'This computer has no notch right now, so Vessa is only in the tray.'],
  ['notch', false, 'orb', 'This computer has no notch right now, so Vessa is the floating orb.'],
  ['orb', false, 'pill', 'Vessa floats over your windows. Drag it to any edge and it stays there.'],
  ['menubar', true, 'orb', 'Vessa is only in the tray. Click its icon or press Ctrl+Shift+O to open it.'],
] as const)('home %s, notch on screen %s, without a notch %s', (home, notch, noNotch, text) => {
  expect(vessaHomeDescription(home, notch, noNotch)).toBe(text);
});

test('the home settings read strictly: only the exact words count', () => {
  expect(['notch', 'Orb', 'menubar', '', undefined].map(normaliseVessaHome)).toEqual([
    'notch',
    'auto',
    'menubar',
    'auto',
    'auto',
  ]);
  expect(['pill', 'orb', 'none'].map(normaliseNoNotchHome)).toEqual(['pill', 'orb', 'nothing']);
  expect(['click', 'Click', 'hover', ''].map(peekOnHover)).toEqual([false, true, true, true]);
  expect(['', undefined, 'on', 'off', 'On'].map(isSettingOn)).toEqual([true, true, true, false, false]);
});
