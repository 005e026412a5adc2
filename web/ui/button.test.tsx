import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, test, vi } from 'vitest';
import { BusyButton, Button, IconButton } from './button';

describe('Button', () => {
  test('marks its slot, variant and size, the caller class last', () => {
    render(
      <Button variant="ghost" size="sm" className="px-6">
        Save
      </Button>,
    );
    const b = screen.getByRole('button', { name: 'Save' });
    expect(b).toHaveAttribute('data-slot', 'button');
    expect(b).toHaveAttribute('data-variant', 'ghost');
    expect(b).toHaveAttribute('data-size', 'sm');
    expect(b).toHaveAttribute('type', 'button');
    expect(b.className).toContain('px-6');
    expect(b.className).not.toMatch(/\bpx-3\b/);
  });

  test('is pressed while the primary button or Enter or Space is held, and the caller handlers still run', () => {
    const onPointerDown = vi.fn();
    const onKeyUp = vi.fn();
    render(
      <Button onPointerDown={onPointerDown} onKeyUp={onKeyUp}>
        Go
      </Button>,
    );
    const b = screen.getByRole('button');
    fireEvent.pointerDown(b, { button: 0 });
    expect(b).toHaveAttribute('data-pressed');
    expect(onPointerDown).toHaveBeenCalledTimes(1);
    fireEvent.pointerUp(b);
    expect(b).not.toHaveAttribute('data-pressed');

    fireEvent.pointerDown(b, { button: 2 });
    expect(b).not.toHaveAttribute('data-pressed');

    fireEvent.keyDown(b, { key: ' ' });
    expect(b).toHaveAttribute('data-pressed');
    fireEvent.keyUp(b, { key: ' ' });
    expect(b).not.toHaveAttribute('data-pressed');
    expect(onKeyUp).toHaveBeenCalledTimes(1);

    fireEvent.keyDown(b, { key: 'Enter' });
    fireEvent.blur(b);
    expect(b).not.toHaveAttribute('data-pressed');
  });

  test('a disabled button is never pressed', () => {
    render(<Button disabled>Go</Button>);
    const b = screen.getByRole('button');
    fireEvent.pointerDown(b, { button: 0 });
    expect(b).not.toHaveAttribute('data-pressed');
    expect(b).toBeDisabled();
  });

  test('forwards its ref', () => {
    const ref = { current: null as HTMLButtonElement | null };
    render(<Button ref={ref}>Go</Button>);
    expect(ref.current).toBe(screen.getByRole('button'));
  });
});

test('BusyButton is disabled and busy while busy, showing the busy label', () => {
  const { rerender } = render(
    <BusyButton busy={false} busyLabel="Working">
      Yes, do it
    </BusyButton>,
  );
  expect(screen.getByRole('button')).toBeEnabled();
  expect(screen.getByRole('button')).not.toHaveAttribute('aria-busy');
  rerender(
    <BusyButton busy busyLabel="Working">
      Yes, do it
    </BusyButton>,
  );
  const b = screen.getByRole('button');
  expect(b).toBeDisabled();
  expect(b).toHaveAttribute('aria-busy', 'true');
  expect(b).toHaveTextContent('Working');
});

test('IconButton is named by its label and shows it as a tooltip', async () => {
  const user = userEvent.setup();
  render(<IconButton label="Close panel">x</IconButton>);
  const b = screen.getByRole('button', { name: 'Close panel' });
  expect(b).toHaveAttribute('data-variant', 'ghost');
  expect(b).toHaveAttribute('data-size', 'icon-sm');
  await user.tab();
  expect(b).toHaveFocus();
  expect(await screen.findByRole('tooltip')).toHaveTextContent('Close panel');
});
