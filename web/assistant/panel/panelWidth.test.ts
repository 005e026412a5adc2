import { describe, expect, it } from 'vitest';
import { clampPanelWidth, dragWidth, keyWidth, tabAfterKey } from './panelWidth';

describe('panel widths', () => {
  it.each([
    ['a drag left widens', dragWidth(460, 800, 700, 900), 560],
    ['a drag right narrows', dragWidth(460, 700, 800, 900), 360],
    ['a drag never goes below 340', dragWidth(400, 500, 900, 900), 340],
    ['a drag stops at the page limit', dragWidth(460, 900, 100, 700), 700],
    ['Left widens by 24', keyWidth(460, 'ArrowLeft', 900), 484],
    ['Right narrows by 24', keyWidth(460, 'ArrowRight', 900), 436],
    ['Right never goes below 340', keyWidth(350, 'ArrowRight', 900), 340],
    ['Left stops at the page limit', keyWidth(690, 'ArrowLeft', 700), 700],
    ['other keys do nothing', keyWidth(460, 'Enter', 900), null],
    ['a page narrower than 340 still gives 340', clampPanelWidth(500, 200), 340],
    ['widths are whole pixels', clampPanelWidth(480.6, 900), 481],
  ])('%s', (_, got, want) => {
    expect(got).toBe(want);
  });
});

describe('panel tab keys', () => {
  it.each([
    [0, 3, 'ArrowRight', 1],
    [2, 3, 'ArrowRight', 0],
    [0, 3, 'ArrowLeft', 2],
    [1, 3, 'Home', 0],
    [1, 3, 'End', 2],
    [1, 3, 'Enter', null],
    [0, 0, 'ArrowRight', null],
  ])('from tab %d of %d, %s goes to %j', (index, count, key, want) => {
    expect(tabAfterKey(index, count, key)).toBe(want);
  });
});
