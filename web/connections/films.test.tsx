// The wizard's help sections show their films playing by themselves, and never under reduced motion.
import type { ReactElement } from 'react';
import { afterEach, describe, expect, test } from 'vitest';
import { act, render } from '@testing-library/react';
import { installMatchMedia } from '../testing';
import { installObservers } from '../testing/observers';
import { reducedMotionQuery } from '../ui/motion';
import { CloudNotesHelp } from './notes';
import { TimetableLinkHelp } from './timetable';

afterEach(() => {
  document.body.innerHTML = '';
});

const hosts: [string, string, () => ReactElement][] = [
  ['the notes-folder help', 'notes-folder', () => <CloudNotesHelp />],
  ['the timetable link help', 'timetable-ics', () => <TimetableLinkHelp />],
];

describe.each(hosts)('%s', (_, flow, host) => {
  test.each([
    ['motion allowed', false, true],
    ['reduced motion', true, false],
  ])('%s', (__, reduced, playing) => {
    installMatchMedia({ [reducedMotionQuery]: reduced });
    const observers = installObservers();
    render(host());
    const film = document.querySelector('[data-slot="walkthrough"]')!;
    expect(film.classList.contains('is-playing')).toBe(false);
    act(() => observers.intersect(film.querySelector('.wt-viewport')!, true, 1));
    expect(film.getAttribute('data-flow')).toBe(flow);
    expect(film.classList.contains('is-playing')).toBe(playing);
  });
});
