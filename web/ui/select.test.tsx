import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, test, vi } from 'vitest';
import {
  Select,
  SelectContent,
  SelectGroup,
  SelectItem,
  SelectLabel,
  SelectTrigger,
  SelectValue,
} from './select';

test('a select opens from its trigger and reports the chosen item', async () => {
  const user = userEvent.setup();
  const onValueChange = vi.fn();
  render(
    <Select defaultValue="quenby" onValueChange={onValueChange} items={{ quenby: 'Quenby', other: 'Other' }}>
      <SelectTrigger size="sm" aria-label="University">
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        <SelectGroup>
          <SelectLabel>Universities</SelectLabel>
          <SelectItem value="quenby">Quenby</SelectItem>
          <SelectItem value="other">Other</SelectItem>
        </SelectGroup>
      </SelectContent>
    </Select>,
  );
  const trigger = screen.getByRole('combobox', { name: 'University' });
  expect(trigger).toHaveAttribute('data-slot', 'select-trigger');
  expect(trigger).toHaveAttribute('data-size', 'sm');
  expect(trigger).toHaveTextContent('Quenby');
  await user.click(trigger);
  const option = await screen.findByRole('option', { name: 'Other' });
  expect(option).toHaveAttribute('data-slot', 'select-item');
  expect(screen.getByText('Universities')).toHaveAttribute('data-slot', 'select-label');
  await user.click(option);
  expect(onValueChange).toHaveBeenCalledWith('other', expect.anything());
  expect(trigger).toHaveTextContent('Other');
});
