import { afterEach, describe, expect, test, vi } from 'vitest';
import { isAgentPanelOpen, isInsideOpenLayer } from './openLayer';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

const shown = () =>
  vi.spyOn(HTMLElement.prototype, 'getClientRects').mockReturnValue([{}] as unknown as DOMRectList);

describe('isInsideOpenLayer', () => {
  test('a key pressed inside a menu, list box or dialog belongs to it', () => {
    document.body.innerHTML = '<div role="listbox"><span id="in"></span></div><input id="out">';
    expect(isInsideOpenLayer({ target: document.getElementById('in') })).toBe(true);
    expect(isInsideOpenLayer({ target: document.getElementById('out') })).toBe(false);
  });

  test('an open layer elsewhere on the page counts while laid out and not closed', () => {
    document.body.innerHTML = '<div role="dialog" data-state="closed"></div><input id="out">';
    shown();
    const target = document.getElementById('out');
    expect(isInsideOpenLayer({ target })).toBe(false);
    document.querySelector('[role="dialog"]')!.setAttribute('data-state', 'open');
    expect(isInsideOpenLayer({ target })).toBe(true);
    vi.restoreAllMocks();
    expect(isInsideOpenLayer({ target })).toBe(false);
  });

  test('the agent panel is open while it exists and is not inert', () => {
    expect(isAgentPanelOpen()).toBe(false);
    document.body.innerHTML = '<aside id="agent-panel" inert></aside>';
    expect(isAgentPanelOpen()).toBe(false);
    document.getElementById('agent-panel')!.removeAttribute('inert');
    expect(isAgentPanelOpen()).toBe(true);
  });
});
