import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, test, vi } from 'vitest';
import { AiRuleChip, AiRuleText, Badge, FilterChip, StatusChip } from './badge';
import { FieldInput, FormField, SearchField } from './field';
import { MultiToggleControl, OnOffControl, SegmentedControl } from './segmented';
import { ToggleChip } from './tooltip';

describe('chips', () => {
  test('Badge marks its slot and defaults to neutral', () => {
    render(<Badge>3 due</Badge>);
    expect(screen.getByText('3 due')).toHaveAttribute('data-slot', 'badge');
    expect(screen.getByText('3 due')).toHaveAttribute('data-variant', 'neutral');
  });

  test.each([
    ['todo', true, 'Overdue', 'urgent'],
    ['doing', true, 'Overdue', 'urgent'],
    ['submitted', true, 'Submitted', 'neutral'],
    ['todo', false, 'Not started', 'neutral'],
    ['marked', false, 'Marked', 'neutral'],
  ] as const)('StatusChip %s, overdue %s: %s', (status, overdue, text, variant) => {
    render(<StatusChip status={status} overdue={overdue} />);
    expect(screen.getByText(text)).toHaveAttribute('data-variant', variant);
  });

  test.each([
    ['not-allowed', 'No AI', 'rule'],
    ['limited', 'Limited AI', 'warn'],
    ['allowed-acknowledge', 'Allowed, acknowledge', 'action'],
    ['allowed', 'Allowed', 'action'],
    ['unknown', 'Check outline', 'neutral'],
    ['something-else', 'Check outline', 'neutral'],
  ])('AiRuleChip %s reads %s', (rule, text, variant) => {
    render(<AiRuleChip rule={rule} />);
    expect(screen.getByText(text)).toHaveAttribute('data-variant', variant);
  });

  test('AiRuleText words', () => {
    render(
      <>
        <AiRuleText rule="allowed-acknowledge" />
        <AiRuleText rule="unknown" />
      </>,
    );
    expect(screen.getByText('AI, acknowledge it')).toHaveClass('text-ink-2');
    expect(screen.getByText('Check outline')).toHaveClass('text-ink-3');
  });

  test('FilterChip is a toggle', () => {
    const onClick = vi.fn();
    render(
      <FilterChip on={false} onClick={onClick}>
        Exams
      </FilterChip>,
    );
    const chip = screen.getByRole('button', { name: 'Exams' });
    expect(chip).toHaveAttribute('aria-pressed', 'false');
    fireEvent.click(chip);
    expect(onClick).toHaveBeenCalled();
  });

  test('ToggleChip is a switch that reports the next state', () => {
    const onToggle = vi.fn();
    render(<ToggleChip on onToggle={onToggle} label="Web search" />);
    const s = screen.getByRole('switch', { name: 'Web search' });
    expect(s).toHaveAttribute('aria-checked', 'true');
    fireEvent.click(s);
    expect(onToggle).toHaveBeenCalledWith(false);
  });
});

describe('fields', () => {
  test('FormField shows the error instead of the hint', () => {
    const { rerender } = render(
      <FormField label="Token" hint="From your profile">
        <FieldInput />
      </FormField>,
    );
    expect(screen.getByText('From your profile')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: /Token/ })).toHaveAttribute('data-slot', 'input');
    rerender(
      <FormField label="Token" hint="From your profile" error="That token is too short">
        <FieldInput invalid />
      </FormField>,
    );
    expect(screen.queryByText('From your profile')).toBeNull();
    expect(screen.getByText('That token is too short')).toBeInTheDocument();
    expect(screen.getByRole('textbox')).toHaveAttribute('aria-invalid', 'true');
  });

  test('SearchField offers a clear button only while it has a value', async () => {
    const user = userEvent.setup();
    function Harness() {
      const [v, setV] = useState('');
      return <SearchField value={v} onChange={setV} label="Notes" placeholder="Search notes" />;
    }
    render(<Harness />);
    expect(screen.queryByRole('button')).toBeNull();
    await user.type(screen.getByRole('searchbox', { name: 'Notes' }), 'week');
    const clear = screen.getByRole('button', { name: 'Clear notes' });
    await user.click(clear);
    expect(screen.getByRole('searchbox')).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Clear notes' })).toBeNull();
  });

  test('SearchField prefers the onClear it is given', () => {
    const onClear = vi.fn();
    const onChange = vi.fn();
    render(<SearchField value="x" onChange={onChange} onClear={onClear} label="Units" />);
    fireEvent.click(screen.getByRole('button', { name: 'Clear units' }));
    expect(onClear).toHaveBeenCalled();
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('segmented controls', () => {
  test('SegmentedControl presses the chosen option and reports choices', () => {
    const onChange = vi.fn();
    render(
      <SegmentedControl
        label="Theme"
        value="dark"
        onChange={onChange}
        options={[
          { value: 'light', label: 'Light' },
          { value: 'dark', label: 'Dark' },
        ]}
      />,
    );
    const group = screen.getByRole('group', { name: 'Theme' });
    expect(group).toHaveAttribute('data-tone', 'loud');
    expect(within(group).getByRole('button', { name: 'Dark' })).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(within(group).getByRole('button', { name: 'Light' }));
    expect(onChange).toHaveBeenCalledWith('light');
  });

  test('OnOffControl is quiet and reports only changes', () => {
    const onChange = vi.fn();
    render(<OnOffControl label="Widgets" on={false} onChange={onChange} />);
    expect(screen.getByRole('group')).toHaveAttribute('data-tone', 'quiet');
    fireEvent.click(screen.getByRole('button', { name: 'Off' }));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'On' }));
    expect(onChange).toHaveBeenCalledWith(true);
  });

  test('MultiToggleControl presses every chosen option', () => {
    const onToggle = vi.fn();
    render(
      <MultiToggleControl
        label="Days"
        on={['mon', 'wed']}
        onToggle={onToggle}
        options={[
          { value: 'mon', label: 'Mon' },
          { value: 'tue', label: 'Tue' },
          { value: 'wed', label: 'Wed' },
        ]}
      />,
    );
    const pressed = screen.getAllByRole('button').map((b) => b.getAttribute('aria-pressed'));
    expect(pressed).toEqual(['true', 'false', 'true']);
    fireEvent.click(screen.getByRole('button', { name: 'Tue' }));
    expect(onToggle).toHaveBeenCalledWith('tue');
  });
});
