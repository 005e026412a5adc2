import { afterEach, describe, expect, test, vi } from 'vitest';
import { readPanelWidth, readRailOpen, saveRailOpen, savePanelWidth } from './assistantPrefs';

afterEach(() => vi.restoreAllMocks());

describe('the assistant page layout', () => {
  test.each([
    [null, true],
    ['closed', false],
    ['open', true],
    ['Closed', true],
  ])('rail stored as %j reads open: %s', (stored, want) => {
    if (stored !== null) localStorage.setItem('lumora-vessa-rail', stored);
    expect(readRailOpen()).toBe(want);
  });

  test.each([
    [null, 460],
    ['', 460],
    ['339.9', 460],
    ['340', 340],
    ['512.5', 512.5],
    ['wide', 460],
  ])('panel width stored as %j reads %d', (stored, want) => {
    if (stored !== null) localStorage.setItem('lumora-vessa-panel-width', stored);
    expect(readPanelWidth()).toBe(want);
  });

  test('saving writes the word and the rounded width; storage that fails reads as the defaults', () => {
    saveRailOpen(false);
    savePanelWidth(480.6);
    expect(localStorage.getItem('lumora-vessa-rail')).toBe('closed');
    expect(localStorage.getItem('lumora-vessa-panel-width')).toBe('481');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('locked');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    expect(readRailOpen()).toBe(true);
    expect(readPanelWidth()).toBe(460);
    expect(() => savePanelWidth(500)).not.toThrow();
  });
});
