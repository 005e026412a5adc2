import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { panelWidthKey } from '../../shell/assistantPrefs';
import type { Artifact } from '../artifacts/model';
import { SidePanel, type PanelView } from './SidePanel';

const artifact = (id: string, title: string): Artifact => ({
  id,
  kind: 'table',
  title,
  language: null,
  versions: [{ n: 1, content: '| a | b |\n| - | - |\n| 1 | 2 |', at: '2026-03-10T00:00:00Z', turn: 0 }],
});
const target = { folder: 'Notes', label: 'Save to notes', unit: null, project: null };

function Harness({ start, onClose = () => undefined }: { start: PanelView; onClose?: () => void }) {
  const [view, setView] = useState<PanelView>(start);
  const [width, setWidth] = useState(460);
  return (
    <MemoryRouter>
      <p data-testid="width">{width}</p>
      <SidePanel
        view={view}
        onView={setView}
        onClose={onClose}
        width={width}
        onWidth={setWidth}
        maxWidth={500}
        artifacts={[artifact('a1', 'Bond terms'), artifact('a2', 'Yield table')]}
        doc={{ name: 'Week 3.pdf', source: null, loading: false }}
        saveTarget={target}
      />
    </MemoryRouter>
  );
}

describe('the side panel', () => {
  it('moves between its tabs with the arrow keys, wrapping, and Home and End', () => {
    render(<Harness start={{ kind: 'artifact', id: 'a1' }} />);
    const selected = () =>
      screen.getAllByRole('tab').find((t) => t.getAttribute('aria-selected') === 'true')!;
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual([
      'Bond terms',
      'Yield table',
      'Week 3.pdf',
    ]);
    fireEvent.keyDown(selected(), { key: 'ArrowLeft' });
    expect(selected().textContent).toBe('Week 3.pdf');
    expect(
      screen.getByText('This file was only held for the chat it came in, and it is gone now.'),
    ).toBeTruthy();
    fireEvent.keyDown(selected(), { key: 'ArrowRight' });
    expect(selected().textContent).toBe('Bond terms');
    fireEvent.keyDown(selected(), { key: 'End' });
    expect(selected().textContent).toBe('Week 3.pdf');
    fireEvent.keyDown(selected(), { key: 'Home' });
    expect(selected().textContent).toBe('Bond terms');
  });

  it('changes its width by keys within 340 and the page limit, saving each change', () => {
    render(<Harness start={{ kind: 'artifact', id: 'a1' }} />);
    const handle = screen.getByRole('separator', { name: 'Resize the panel' });
    fireEvent.keyDown(handle, { key: 'ArrowLeft' });
    fireEvent.keyDown(handle, { key: 'ArrowLeft' });
    expect(screen.getByTestId('width').textContent).toBe('500');
    expect(localStorage.getItem(panelWidthKey)).toBe('500');
    for (let i = 0; i < 10; i++) fireEvent.keyDown(handle, { key: 'ArrowRight' });
    expect(screen.getByTestId('width').textContent).toBe('340');
    expect(localStorage.getItem(panelWidthKey)).toBe('340');
  });

  it('says so when the artifact is not in the chat, and closes on Escape unless a dialog shows', () => {
    const onClose = vi.fn();
    render(<Harness start={{ kind: 'artifact', id: 'gone' }} onClose={onClose} />);
    expect(screen.getByText('That artifact is not in this chat.')).toBeTruthy();
    const dialog = document.createElement('div');
    dialog.setAttribute('role', 'dialog');
    document.body.append(dialog);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    dialog.remove();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('shows the version asked for, then each newer version as it arrives', () => {
    const v = (n: number) => ({ n, content: `| v | ${n} |\n| - | - |`, at: '2026-03-10T00:00:00Z', turn: 0 });
    const two: Artifact = { ...artifact('a1', 'Bond terms'), versions: [v(1), v(2)] };
    const panel = (a: Artifact, asked: number | null) => (
      <MemoryRouter>
        <SidePanel
          view={{ kind: 'artifact', id: 'a1' }}
          onView={() => undefined}
          onClose={() => undefined}
          width={460}
          onWidth={() => undefined}
          maxWidth={800}
          artifacts={[a]}
          artifactVersion={asked}
          saveTarget={target}
        />
      </MemoryRouter>
    );
    const shown = () => (screen.getByLabelText('Version') as HTMLSelectElement).value;
    const { rerender } = render(panel(two, 1));
    expect(shown()).toBe('1');
    rerender(panel({ ...two, versions: [v(1), v(2), v(3)] }, 1));
    expect(shown()).toBe('3');
    rerender(panel({ ...two, versions: [v(1), v(2), v(3)] }, 2));
    expect(shown()).toBe('2');
  });
});
