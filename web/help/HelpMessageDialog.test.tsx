import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { installFakeBridge } from '../testing';
import { supportAddress } from './help';
import { HelpLink } from './HelpMessageDialog';
import { HelpPage } from './HelpPage';

const settle = () => act(async () => {});
const box = () => screen.getByLabelText('Your message');
const send = () => fireEvent.click(screen.getByRole('button', { name: 'Send' }));

async function openForm() {
  render(<HelpLink context={{ where: 'settings:help' }} />);
  fireEvent.click(screen.getByRole('button', { name: 'Need a hand?' }));
  await settle();
}

test('a blank message is refused in place and the box is invalid until the student types', async () => {
  const bridge = installFakeBridge({ help_details: () => null, help_send: () => ({ ok: true }) });
  await openForm();
  send();
  await settle();
  expect(screen.getByRole('alert')).toHaveTextContent('Write a message first.');
  expect(box()).toHaveAttribute('aria-invalid', 'true');
  expect(bridge.callsTo('help_send')).toEqual([]);
  fireEvent.change(box(), { target: { value: 'a' } });
  expect(box()).not.toHaveAttribute('aria-invalid');
  expect(screen.queryByRole('alert')).toBeNull();
});

test('the counter shows under 500 left, the preview shows the details, and a double press sends once', async () => {
  let answer: (v: unknown) => void = () => {};
  const bridge = installFakeBridge({
    help_details: () => ({ appVersion: '1.4.2', os: 'macOS 14.5' }),
    help_send: () => new Promise((resolve) => (answer = resolve)),
  });
  await openForm();
  expect(screen.getByText('Lumora 1.4.2 · macOS 14.5 · settings:help')).toBeInTheDocument();
  fireEvent.change(box(), { target: { value: 'x'.repeat(3500) } });
  expect(screen.queryByText(/characters left/)).toBeNull();
  fireEvent.change(box(), { target: { value: 'x'.repeat(3598) + '😀' } });
  expect(screen.getByText('401 characters left')).toBeInTheDocument();
  fireEvent.keyDown(box(), { key: 'Enter', ctrlKey: true });
  fireEvent.keyDown(box(), { key: 'Enter', ctrlKey: true });
  expect(screen.getByRole('button', { name: 'Sending' })).toBeDisabled();
  await act(async () => answer({ ok: true }));
  expect(bridge.callsTo('help_send')).toHaveLength(1);
  expect(screen.getByRole('status')).toHaveTextContent('Sent.');
  expect(screen.getByRole('heading', { name: 'Message sent' })).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Done' }));
  fireEvent.click(screen.getByRole('button', { name: 'Need a hand?' }));
  await settle();
  expect(box()).toHaveValue('');
});

test.each([
  ['offline', false],
  ['unavailable', true],
  ['rate_limited', true],
])('a failure with %s keeps the text; the e-mail link shows: %s', async (code, link) => {
  installFakeBridge({ help_details: () => null, help_send: () => ({ ok: false, code }) });
  await openForm();
  fireEvent.change(box(), { target: { value: 'It crashed' } });
  send();
  await settle();
  expect(screen.getByRole('alert')).toBeInTheDocument();
  expect(!!screen.queryByRole('link', { name: `Email ${supportAddress}` })).toBe(link);
  fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
  fireEvent.click(screen.getByRole('button', { name: 'Need a hand?' }));
  await settle();
  expect(box()).toHaveValue('It crashed');
});

test('unticked, the preview says only the message goes; in a plain browser the place stands alone', async () => {
  await openForm();
  expect(screen.getByText('settings:help')).toBeInTheDocument();
  fireEvent.click(screen.getByLabelText('Include app version and where I am'));
  expect(screen.getByText(/Only your message is sent/)).toBeInTheDocument();
});

test('the help page offers the tour and the message form', () => {
  render(<HelpPage />);
  expect(screen.getByRole('region', { name: 'The tour' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Take the tour' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Send us a message' })).toBeInTheDocument();
  expect(screen.getByRole('link', { name: supportAddress })).toHaveAttribute(
    'href',
    `mailto:${supportAddress}`,
  );
});
