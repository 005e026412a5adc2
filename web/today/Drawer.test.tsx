import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { Drawer, RollingNumber } from './Drawer';
import { IncognitoToggle } from './Incognito';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function Host() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open details
      </button>
      <Drawer
        open={open}
        onClose={() => setOpen(false)}
        label="Deadline details"
        meta="MERQ3243"
        title="Essay"
        actions={<button type="button">Save</button>}
      >
        <div role="dialog" aria-label="Inner">
          <input aria-label="Inside a dialog" />
        </div>
      </Drawer>
    </>
  );
}

describe('Drawer', () => {
  test('takes focus, closes on Escape and gives focus back', () => {
    render(<Host />);
    const opener = screen.getByRole('button', { name: 'Open details' });
    opener.focus();
    fireEvent.click(opener);
    const drawer = screen.getByRole('complementary', { name: 'Deadline details' });
    expect(document.activeElement).toBe(drawer);
    expect(drawer.textContent).toContain('MERQ3243');
    expect(screen.getByRole('heading', { name: 'Essay' })).toBeTruthy();

    // Escape inside an open dialog belongs to that dialog.
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Inside a dialog' }), { key: 'Escape' });
    expect(screen.queryByRole('complementary')).toBeTruthy();

    fireEvent.keyDown(drawer, { key: 'Escape' });
    expect(screen.queryByRole('complementary')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  test('an Escape already handled elsewhere leaves it open; Close closes it', () => {
    render(<Host />);
    fireEvent.click(screen.getByRole('button', { name: 'Open details' }));
    const drawer = screen.getByRole('complementary', { name: 'Deadline details' });
    const handled = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    handled.preventDefault();
    drawer.dispatchEvent(handled);
    expect(screen.queryByRole('complementary')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('complementary')).toBeNull();
  });
});

test('the rolling number gives screen readers the plain value', () => {
  render(<RollingNumber value={72.45} format={(n) => n.toFixed(1)} />);
  const root = document.querySelector('[data-slot="rolling-number"]') as HTMLElement;
  expect(root.querySelector('.sr-only')?.textContent).toBe('72.5');
  expect(root.querySelector('[aria-hidden="true"]')?.textContent).toContain('.');
});

describe('incognito', () => {
  test.each([
    [true, 'Nothing from this chat is saved to your notes'],
    [false, 'Chats are saved to your notes and can be distilled to memory'],
  ])('the switch on=%s explains itself', (on, hint) => {
    const change = vi.fn();
    render(<IncognitoToggle on={on} onChange={change} />);
    const sw = screen.getByRole('switch', { name: 'Incognito' });
    expect(screen.getByText(hint)).toBeTruthy();
    fireEvent.click(sw);
    expect(change).toHaveBeenCalledWith(!on);
  });
});
