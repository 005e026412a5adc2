import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { installMatchMedia } from '../testing';
import { saveFailedText, SettingsToastProvider, useSettingChange, useSettingsToast } from './settingsToast';

beforeEach(() => {
  vi.useFakeTimers();
  // Without motion the toast leaves with a short fade only.
  installMatchMedia({ '(prefers-reduced-motion: reduce)': true });
});
afterEach(() => {
  vi.useRealTimers();
});

/** Two settings rows over one fake store, whose writes can be made to fail. */
function Rows({ store }: { store: (key: string, value: string) => Promise<void> }) {
  const change = useSettingChange();
  const [values, setValues] = useState({ a: 'one', b: 'one' });
  const row = (key: 'a' | 'b') => (
    <button
      onClick={() =>
        void change({
          from: values[key],
          to: values[key] === 'one' ? 'two' : 'one',
          show: (v) => setValues((all) => ({ ...all, [key]: v })),
          store: (v) => store(key, v),
          message: (v) => `${key.toUpperCase()} set to ${v}`,
        })
      }
    >
      {key}={values[key]}
    </button>
  );
  return (
    <>
      {row('a')}
      {row('b')}
    </>
  );
}

const settle = () => act(async () => {});
const liveToast = () => document.querySelector('[data-slot=settings-toast][data-state=open]');
const toastText = () => liveToast()?.textContent ?? null;

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

test('a toast goes 6 seconds after it shows; a second change replaces it and undoes only itself', async () => {
  const writes: string[] = [];
  render(
    <SettingsToastProvider>
      <Rows store={async (k, v) => void writes.push(`${k}=${v}`)} />
    </SettingsToastProvider>,
  );
  fireEvent.click(screen.getByText('a=one'));
  await settle();
  expect(toastText()).toBe('A set to twoUndo');
  await advance(3000);
  fireEvent.click(screen.getByText('b=one'));
  await settle();
  expect(toastText()).toBe('B set to twoUndo');
  await advance(5000);
  fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
  await settle();
  expect(screen.getByText('a=two')).toBeInTheDocument();
  expect(screen.getByText('b=one')).toBeInTheDocument();
  expect(writes).toEqual(['a=two', 'b=two', 'b=one']);
  await advance(1000);
  expect(toastText()).toBeNull();

  fireEvent.click(screen.getByText('a=two'));
  await settle();
  await advance(5999);
  expect(toastText()).toBe('A set to oneUndo');
  await advance(1000);
  expect(toastText()).toBeNull();
});

test('resting the pointer on the toast keeps it; leaving starts a full 6 seconds again', async () => {
  render(
    <SettingsToastProvider>
      <Rows store={async () => {}} />
    </SettingsToastProvider>,
  );
  fireEvent.click(screen.getByText('a=one'));
  await settle();
  await advance(5000);
  fireEvent.pointerEnter(liveToast()!);
  await advance(60_000);
  expect(toastText()).toBe('A set to twoUndo');
  fireEvent.pointerLeave(liveToast()!);
  await advance(5900);
  expect(toastText()).not.toBeNull();
  await advance(1000);
  expect(toastText()).toBeNull();
});

test('a store that refuses the change keeps the old value shown and says it was not saved', async () => {
  let refuse = true;
  render(
    <SettingsToastProvider>
      <Rows
        store={async () => {
          if (refuse) throw new Error('disk full');
        }}
      />
    </SettingsToastProvider>,
  );
  fireEvent.click(screen.getByText('a=one'));
  await settle();
  expect(screen.getByText('a=one')).toBeInTheDocument();
  expect(toastText()).toBe(saveFailedText);
  expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();

  // The change lands, then its undo is refused: the new value stays.
  refuse = false;
  fireEvent.click(screen.getByText('a=one'));
  await settle();
  refuse = true;
  fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
  await settle();
  expect(screen.getByText('a=two')).toBeInTheDocument();
  expect(toastText()).toBe(saveFailedText);
});

test('choosing the value already set does nothing, and outside the provider nothing shows', async () => {
  const store = vi.fn(async () => {});
  function Same() {
    const change = useSettingChange();
    const { showToast } = useSettingsToast();
    return (
      <>
        <button onClick={() => void change({ from: 'x', to: 'x', store, message: () => 'changed' })}>
          same
        </button>
        <button onClick={() => showToast('hello')}>bare</button>
      </>
    );
  }
  render(<Same />);
  fireEvent.click(screen.getByText('same'));
  fireEvent.click(screen.getByText('bare'));
  await settle();
  expect(store).not.toHaveBeenCalled();
  expect(toastText()).toBeNull();
});
