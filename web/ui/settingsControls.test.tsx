import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, test, vi } from 'vitest';
import { Button } from './button';
import { ConnectionRow } from './connectionRow';
import { SetupField } from './settingsControls';
import { fixActions, type Fix } from './fix';

describe('SetupField', () => {
  function Field({ initial = '', busy = false, onCancel = vi.fn(), onSubmit = vi.fn() }) {
    const [value, setValue] = useState(initial);
    return (
      <div onKeyDown={() => onCancel('reached the page')}>
        <SetupField
          label="Timetable link"
          name="timetable"
          value={value}
          onChange={setValue}
          onSubmit={onSubmit}
          submit="Connect"
          busy={busy}
          onCancel={() => onCancel('cancelled')}
        />
      </div>
    );
  }

  test('opens focused with its text selected; Escape cancels only a field not typed into or emptied', async () => {
    const onCancel = vi.fn();
    render(<Field initial="webcal://old" onCancel={onCancel} />);
    const input = screen.getByLabelText('Timetable link') as HTMLInputElement;
    expect(input).toHaveFocus();
    expect(input.id).toBe('setup-timetable');
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 'webcal://old'.length]);

    await userEvent.type(input, 'x');
    await userEvent.keyboard('{Escape}');
    expect(onCancel).not.toHaveBeenCalledWith('cancelled');
    await userEvent.clear(input);
    onCancel.mockClear();
    await userEvent.keyboard('{Escape}');
    expect(onCancel.mock.calls).toEqual([['cancelled']]);
  });

  test('while busy the button says Checking, and neither submitting nor Escape does anything', () => {
    const onSubmit = vi.fn();
    const onCancel = vi.fn();
    render(<Field busy onSubmit={onSubmit} onCancel={onCancel} />);
    expect(screen.getByRole('button', { name: 'Checking' })).toBeDisabled();
    fireEvent.submit(screen.getByLabelText('Timetable link').closest('form')!);
    fireEvent.keyDown(screen.getByLabelText('Timetable link'), { key: 'Escape' });
    expect(onSubmit).not.toHaveBeenCalled();
    expect(onCancel).not.toHaveBeenCalledWith('cancelled');
  });
});

describe('fixActions', () => {
  const retry = <Button variant="outline">Try again</Button>;
  const replace = <Button variant="outline">Replace</Button>;
  const names = (fix: Fix, withRetry = true, primary = false) =>
    fixActions(fix, withRetry ? retry : null, replace, primary).map(
      (b) => `${(b.props as { children?: string }).children}:${b.props.variant}`,
    );
  test.each<[Fix['next'], boolean, boolean, string[]]>([
    [undefined, true, false, ['Replace:outline']],
    ['replace', true, false, ['Replace:outline']],
    ['retry', true, false, ['Try again:outline']],
    ['retry', false, false, ['Replace:outline']],
    ['both', true, false, ['Try again:outline', 'Replace:outline']],
    ['both', true, true, ['Try again:outline', 'Replace:primary']],
    ['retry', true, true, ['Try again:primary']],
  ])('next %s, with retry %s, primary %s', (next, withRetry, primary, want) => {
    expect(names({ title: 'T', body: 'B', next }, withRetry, primary)).toEqual(want);
  });
});

describe('ConnectionRow', () => {
  const base = {
    name: 'Claude',
    status: 'connected' as const,
    benefit: 'Vessa answers with your own key.',
    leaves: 'Your questions go to Anthropic.',
  };

  test('a region named by its heading, with the mark of its service and the problem under it', () => {
    render(
      <ConnectionRow
        id="claude"
        {...base}
        status="attention"
        detail="key rejected"
        fix={{ title: "Anthropic didn't accept this key.", body: 'Make a new key.' }}
        passed="Checked just now"
      />,
    );
    const row = screen.getByRole('region', { name: 'Claude' });
    expect(row.id).toBe('connection-claude');
    expect(row.querySelector('[data-slot=service-mark]')).toHaveAttribute('data-service', 'anthropic');
    expect(row).toHaveTextContent('Needs attention · key rejected');
    expect(screen.getByRole('alert')).toHaveTextContent(
      "Anthropic didn't accept this key.Make a new key.Still stuck? Email",
    );
    expect(screen.queryByText('Checked just now')).toBeNull();
  });

  test('without a known service a letter stands in; busy shows the check along the row', () => {
    render(<ConnectionRow id="moodle" {...base} name="moodle" status="off" busy />);
    expect(document.querySelector('[data-slot=connection-badge]')).toHaveTextContent('M');
    expect(screen.getByRole('progressbar', { name: 'Checking moodle' })).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'moodle' })).toHaveAttribute('aria-busy', 'true');
  });

  test('its menu lists the items under "More for <name>"', async () => {
    const onSelect = vi.fn();
    render(<ConnectionRow id="canvas" {...base} name="Canvas" menu={[{ label: 'Disconnect', onSelect }]} />);
    await userEvent.click(screen.getByRole('button', { name: 'More for Canvas' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Disconnect' }));
    expect(onSelect).toHaveBeenCalledOnce();
  });

  test('closing the expanded part with the focus inside it brings the focus back to the first action', async () => {
    function Row() {
      const [open, setOpen] = useState(true);
      return (
        <ConnectionRow
          id="timetable"
          {...base}
          name="Timetable"
          action={<Button onClick={() => setOpen(true)}>Change</Button>}
        >
          {open ? <Button onClick={() => setOpen(false)}>Done</Button> : null}
        </ConnectionRow>
      );
    }
    render(<Row />);
    screen.getByRole('button', { name: 'Done' }).focus();
    await act(async () => screen.getByRole('button', { name: 'Done' }).click());
    expect(screen.getByRole('button', { name: 'Change' })).toHaveFocus();
  });
});
