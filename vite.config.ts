import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fontFiles } from './web/ui/font-files.build.ts';
import { serviceMarks } from './web/ui/service-marks.build.ts';

export default defineConfig({
  root: 'web',
  publicDir: 'public',
  base: '/',
  plugins: [react(), tailwindcss(), fontFiles(), serviceMarks()],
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
    include: ['web/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    setupFiles: ['web/test-setup.ts'],
  },
});
