import { act, fireEvent, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, expect, test, vi } from 'vitest';
import { scrollSettleMs, useScrollingFlag } from './materials';

afterEach(() => vi.useRealTimers());

function Column() {
  const scroller = useRef<HTMLDivElement>(null);
  const shell = useRef<HTMLDivElement>(null);
  useScrollingFlag(scroller, shell);
  return (
    <div ref={shell} data-testid="shell">
      <div ref={scroller} data-testid="column" />
    </div>
  );
}

test('the shell is marked while its column scrolls, and the mark goes once scrolling settles', () => {
  vi.useFakeTimers();
  const view = render(<Column />);
  const shell = view.getByTestId('shell');
  expect(shell).not.toHaveAttribute('data-scrolling');
  fireEvent.scroll(view.getByTestId('column'));
  expect(shell).toHaveAttribute('data-scrolling');
  act(() => vi.advanceTimersByTime(scrollSettleMs - 10));
  fireEvent.scroll(view.getByTestId('column'));
  act(() => vi.advanceTimersByTime(scrollSettleMs - 10));
  expect(shell).toHaveAttribute('data-scrolling');
  act(() => vi.advanceTimersByTime(20));
  expect(shell).not.toHaveAttribute('data-scrolling');
});
