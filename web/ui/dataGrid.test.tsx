import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { DataGrid, gridMove, windowedFrom, type GridColumn } from './dataGrid';

interface Row {
  id: string;
  name: string;
}

const columns: GridColumn<Row>[] = [{ key: 'name', header: 'Name', cell: (r) => r.name }];
const rowsOf = (n: number): Row[] => Array.from({ length: n }, (_, i) => ({ id: `r${i}`, name: `Row ${i}` }));

const drawn = () =>
  within(screen.getByRole('rowgroup'))
    .queryAllByRole('row')
    .map((r) => r.textContent);

describe('moves', () => {
  test.each([
    ['ArrowDown', -1, 0],
    ['j', 3, 4],
    ['ArrowUp', 0, 0],
    ['End', 2, 9],
    ['PageDown', 5, 9],
    ['PageUp', 12, 2],
    ['x', 3, null],
  ])('%s from %d of 10 goes to %s', (key, at, to) => {
    expect(gridMove(key, at, key === 'PageUp' ? 20 : 10)).toBe(to);
  });
});

describe('a long grid', () => {
  test('a short grid draws every row; a long one only those near the view, and says how many there are', () => {
    const short = render(
      <DataGrid label="Short" columns={columns} rows={rowsOf(windowedFrom - 1)} rowKey={(r) => r.id} />,
    );
    expect(drawn()).toHaveLength(windowedFrom - 1);
    short.unmount();

    render(<DataGrid label="Long" columns={columns} rows={rowsOf(10_000)} rowKey={(r) => r.id} />);
    const rows = drawn();
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(60);
    expect(rows[0]).toBe('Row 0');
    expect(screen.getByRole('grid', { name: 'Long' })).toHaveAttribute('aria-rowcount', '10001');
  });

  test("in a scrolling pane a long grid draws the rows in the pane's view, and looks the pane up once", () => {
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
      this: HTMLElement,
    ) {
      return this.dataset.testid === 'pane' ? 500 : 0;
    });
    const styles = vi.spyOn(window, 'getComputedStyle');
    const grid = (selected: string | null) => (
      <div data-testid="pane" style={{ overflowY: 'auto' }}>
        <DataGrid
          label="Long"
          columns={columns}
          rows={rowsOf(10_000)}
          rowKey={(r) => r.id}
          selectedKey={selected}
        />
      </div>
    );
    const { rerender } = render(grid(null));
    // 500 px of 50 px rows, and the overscan of 8 below.
    expect(drawn()).toEqual(rowsOf(18).map((r) => r.name));
    const looked = styles.mock.calls.length;
    rerender(grid('r1'));
    rerender(grid('r2'));
    expect(styles.mock.calls.length).toBe(looked);
    height.mockRestore();
    styles.mockRestore();
  });

  test('in a long grid the keys still move the focus and Enter opens; End asks the page to scroll', () => {
    const scroll = vi.spyOn(window, 'scrollTo');
    const onOpen = vi.fn();
    render(
      <DataGrid label="Long" columns={columns} rows={rowsOf(500)} rowKey={(r) => r.id} onOpen={onOpen} />,
    );
    const [first, second] = within(screen.getByRole('rowgroup')).getAllByRole('row');
    first.focus();
    fireEvent.keyDown(first, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(second);
    expect(second).toHaveAttribute('aria-rowindex', '3');
    fireEvent.keyDown(second, { key: 'Enter' });
    expect(onOpen).toHaveBeenCalledWith({ id: 'r1', name: 'Row 1' });
    // jsdom's page has no height: where End scrolls to is only seen in a real web view.
    fireEvent.keyDown(second, { key: 'End' });
    expect(scroll).toHaveBeenCalled();
    scroll.mockRestore();
  });
});
