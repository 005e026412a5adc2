import { cleanup, fireEvent, screen, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, test } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import { fakeStudyData } from './testing/fakeStudyData';
import type { ExamSlots } from '../shell/contracts/exams';
import { dragStarted, edgeScroll } from './boardDrag';
import { DeadlinesView } from './DeadlinesPage';

// What the areas lend in these tests; the registry is built from them when a test renders.
const exams: ExamSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...exams })], ui, options);

describe('the drag’s numbers', () => {
  it.each([
    [3, 3, false],
    [4, 3, true],
    [0, 5, true],
    [-5, 0, true],
  ])('a press moved by %i, %i is a drag: %s', (dx, dy, drag) => {
    expect(dragStarted(dx, dy)).toBe(drag);
  });

  it.each([
    [0, -18],
    [30, -9],
    [60, 0],
    [500, 0],
    [940, 0],
    [970, 9],
    [1000, 18],
    [1010, 18],
  ])('a pointer at %i in a 1000 px window scrolls %i px a frame', (y, step) => {
    expect(edgeScroll(y, 1000)).toBe(step);
  });
});

const now = new Date(2026, 2, 4, 9, 0);
const a = (over: Partial<Assessment> & { id: string }): Assessment => ({
  unit: 'MERQ3243',
  name: over.id,
  due: new Date(2026, 2, 9, 17).toISOString(),
  weight: 10,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...over,
});

function board(assessments: Assessment[]) {
  const d = fakeStudyData(now, assessments);
  render(
    <MemoryRouter>
      <DeadlinesView data={d} now={now} />
    </MemoryRouter>,
  );
  fireEvent.click(screen.getByRole('tab', { name: 'Board' }));
  return d;
}

const column = (name: string) => screen.getByRole('region', { name });
const card = (name: string) => screen.getByRole('article', { name });

/** Points the pointer at a column, the way the browser's hit test would. */
function pointAt(name: string | null) {
  document.elementFromPoint = () => (name ? column(name) : null);
}

afterEach(() => {
  cleanup();
  delete exams.examSitting;
  delete (document as { elementFromPoint?: unknown }).elementFromPoint;
});

const press = (el: HTMLElement) => fireEvent.pointerDown(el, { button: 0, clientX: 100, clientY: 100 });
const moveTo = (x: number, y: number) => fireEvent.pointerMove(window, { clientX: x, clientY: y });
const release = () => fireEvent.pointerUp(window, { clientX: 200, clientY: 100 });

test('a card lifts after 5 px, the column under it lights up when the move is allowed, and a drop moves it', () => {
  const d = board([a({ id: 'Quiz 1', kind: 'quiz' })]);
  press(card('Quiz 1'));
  pointAt('In progress');
  moveTo(102, 102);
  expect(card('Quiz 1').hasAttribute('data-dragging')).toBe(false);
  moveTo(200, 100);
  expect(card('Quiz 1').hasAttribute('data-dragging')).toBe(true);
  expect(card('Quiz 1').style.transform).toBe('scale(1.03) rotate(1.5deg)');
  expect(column('In progress').hasAttribute('data-over')).toBe(true);
  pointAt('Not started');
  moveTo(190, 100);
  // Its own column is not a move.
  expect(column('Not started').hasAttribute('data-over')).toBe(false);
  pointAt('In progress');
  release();
  expect(d.setStatus).toHaveBeenCalledWith('Quiz 1', 'doing');
  expect(d.toast).toHaveBeenCalledWith('MERQ3243 Quiz 1: In progress');
});

test('a refused drop says why and the card flies back; Escape cancels a drag', () => {
  const d = board([a({ id: 'Mid exam', kind: 'exam' })]);
  press(card('Mid exam'));
  pointAt('Submitted');
  moveTo(200, 100);
  expect(column('Submitted').hasAttribute('data-over')).toBe(false);
  release();
  expect(d.toast).toHaveBeenCalledWith('An exam is sat, not started or submitted.');
  expect(d.setStatus).not.toHaveBeenCalled();
  expect(card('Mid exam').style.translate).toBe('');
  expect(card('Mid exam').style.transform).toBe('');

  press(card('Mid exam'));
  pointAt('Marked');
  moveTo(200, 100);
  fireEvent.keyDown(window, { key: 'Escape' });
  expect(card('Mid exam').hasAttribute('data-dragging')).toBe(false);
  release();
  expect(d.setStatus).not.toHaveBeenCalled();
});

test('an exam from the timetable does not lift, and says why', () => {
  exams.examSitting = () => ({ when: new Date(2026, 5, 12, 9).toISOString(), source: 'timetable' });
  const d = board([a({ id: 'Final exam', kind: 'exam', final: true, due: null })]);
  press(card('Final exam'));
  pointAt('Marked');
  moveTo(200, 100);
  expect(card('Final exam').hasAttribute('data-dragging')).toBe(false);
  expect(d.toast).toHaveBeenCalledWith('It comes from the exam timetable, so there is no status to change.');
  release();
  expect(d.setStatus).not.toHaveBeenCalled();
});

test('the press that ends a drag does not open the card', () => {
  board([a({ id: 'Quiz 1', kind: 'quiz' })]);
  const name = screen.getByRole('button', { name: 'Quiz 1' });
  press(name);
  pointAt(null);
  moveTo(200, 100);
  release();
  fireEvent.click(name);
  expect(screen.queryByRole('complementary', { name: 'Deadline details' })).toBeNull();
  fireEvent.click(name);
  expect(screen.getByRole('complementary', { name: 'Deadline details' })).toBeTruthy();
});

test('a long column draws only the cards near the view, and its count still tells them all', () => {
  board(Array.from({ length: 500 }, (_, i) => a({ id: `Task ${i}` })));
  const todo = column('Not started');
  const drawn = todo.querySelectorAll('article');
  expect(drawn.length).toBeGreaterThan(0);
  expect(drawn.length).toBeLessThan(60);
  expect(drawn[0]).toHaveAccessibleName('Task 0');
  expect(todo.querySelector('h2')).toHaveTextContent('500');
});
