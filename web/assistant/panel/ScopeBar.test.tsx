import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { ScopeBar, scopeOptions, scopeValue } from './ScopeBar';

describe('the scope bar', () => {
  test('lists all units, the units and the folders, with the current folder even when unlisted', () => {
    const scope = {
      kind: 'project' as const,
      unit: 'COMP1000',
      dir: 'COMP1000/Assignments/Essay',
      label: 'Essay',
    };
    const options = scopeOptions(['COMP1000'], [], scope);
    expect(options).toEqual([
      { value: 'none', label: 'All units' },
      { value: 'unit:COMP1000', label: 'COMP1000', group: 'Units' },
      { value: 'project:COMP1000/Assignments/Essay', label: 'COMP1000 Essay', group: 'Assignment folders' },
    ]);
    expect([
      scopeValue({ kind: 'none' }),
      scopeValue({ kind: 'unit', unit: 'COMP1000' }),
      scopeValue(scope),
    ]).toEqual(['none', 'unit:COMP1000', 'project:COMP1000/Assignments/Essay']);
  });

  test("in Vessa's own project it only offers to leave", () => {
    const onLeave = vi.fn();
    render(
      <ScopeBar
        scope={{
          kind: 'project',
          unit: 'COMP1000',
          dir: 'Vessa/Projects/Essay',
          label: 'Essay',
          vessa: 'p-essay',
        }}
        onPick={vi.fn()}
        onRemove={vi.fn()}
        onLeave={onLeave}
      />,
    );
    expect(screen.getByRole('group', { name: 'Asking about your project Essay' }).textContent).toContain(
      'Project: Essay',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Leave Essay' }));
    expect(onLeave).toHaveBeenCalledOnce();
  });

  test('the chooser opens, picks, and closes on Escape or a press outside', () => {
    const onRemove = vi.fn();
    render(
      <div>
        <p>outside</p>
        <ScopeBar
          scope={{ kind: 'unit', unit: 'COMP1000' }}
          onPick={vi.fn()}
          onRemove={onRemove}
          onLeave={vi.fn()}
        />
      </div>,
    );
    const chooser = screen.getByRole('button', { name: 'Asking about COMP1000' });
    fireEvent.click(chooser);
    expect(screen.getByRole('listbox')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(chooser);
    fireEvent.pointerDown(screen.getByText('outside'));
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(chooser);
    fireEvent.click(screen.getByRole('option', { name: 'All units' }));
    expect(onRemove).toHaveBeenCalledOnce();
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Ask without COMP1000' }));
    expect(onRemove).toHaveBeenCalledTimes(2);
  });
});
