import { resolve } from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fontFiles } from './web/ui/fontFiles.build.ts';
import { serviceMarks } from './web/ui/serviceMarks.build.ts';

// The browser tests build the page with their own small feature list, semester included, in place
// of the product's (`vite build --mode e2e`); nothing else of the build changes.
const testSwaps: Record<string, string> = {
  'web/app/featureList.ts': 'tests/e2e/fixtures/features.tsx',
};

function testBuild(): Plugin {
  const swaps = new Map(Object.entries(testSwaps).map(([from, to]) => [resolve(from), resolve(to)]));
  return {
    name: 'lumora-test-build',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      const found = await this.resolve(source, importer, { ...options, skipSelf: true });
      return found && swaps.has(found.id) ? swaps.get(found.id)! : null;
    },
  };
}

export default defineConfig(({ mode }) => ({
  root: 'web',
  publicDir: 'public',
  base: '/',
  plugins: [react(), tailwindcss(), fontFiles(), serviceMarks(), ...(mode === 'e2e' ? [testBuild()] : [])],
  server: { port: 5173, strictPort: true },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'safari16',
    // Every file goes into the executable's table; a file inlined as a data: URL would escape the policy's 'self'.
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // The module loader's own code gets a chunk of its own, preloaded by the page.
        codeSplitting: {
          groups: [
            { name: 'runtime', test: /vite\/(preload-helper|modulepreload-polyfill)|rolldown[:/]runtime/ },
          ],
        },
      },
    },
  },
  test: {
    root: '.',
    include: ['web/**/*.test.{ts,tsx}', 'eslint.config.test.ts'],
    environment: 'jsdom',
    setupFiles: ['web/testSetup.ts'],
    // Many component tests drive a full page; on a loaded machine 5 s is too tight to mean a fault.
    testTimeout: 20000,
  },
}));
