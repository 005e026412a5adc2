import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { uninstallFakeBridges } from './testing/fake-bridge';
import { installMatchMedia } from './testing/media';
import { installObservers } from './testing/observers';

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
