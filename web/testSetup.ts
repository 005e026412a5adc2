import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { uninstallFakeBridges } from './testing/fakeBridge';
import { installMatchMedia } from './testing/media';
import { installObservers } from './testing/observers';

// A page drawn on a loaded machine can take more than the default second to appear.
configure({ asyncUtilTimeout: 5000 });

// jsdom has no pointer events; this one carries what the app reads.
if (typeof window.PointerEvent === 'undefined') {
  class PointerEvent extends MouseEvent {
    readonly pointerId: number;
    readonly pointerType: string;
    readonly isPrimary: boolean;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
      this.pointerType = init.pointerType ?? 'mouse';
      this.isPrimary = init.isPrimary ?? true;
    }
  }
  window.PointerEvent = PointerEvent as unknown as typeof window.PointerEvent;
}

// jsdom reports scrolling as not implemented; the primitives' scroll locks call it.
window.scrollTo = () => {};

// Every test starts with no media query matching and observers that stay quiet; a test that
// needs more installs its own.
beforeEach(() => {
  installMatchMedia();
  installObservers();
});

afterEach(() => {
  cleanup();
  uninstallFakeBridges();
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
});
