// A fixture of the web layer's own modules built into one script a test runs in the app's page,
// for the parts that have no page of their own yet.
import { resolve } from 'node:path';
import { build } from 'vite';

// The design system's service marks are drawn by the app's build; a page script draws none.
const noMarks = {
  name: 'no-service-marks',
  resolveId: (id) => (id === 'virtual:service-marks' ? '\0no-service-marks' : null),
  load: (id) =>
    id === '\0no-service-marks'
      ? ['canvas', 'claude', 'gemini', 'grok', 'openai', 'outlook']
          .map((n) => `export const ${n} = '';`)
          .join('\n')
      : null,
};

/**
 * The fixture (a path under tests/e2e/fixtures) as a script that sets `window[name]`; `plugins`
 * may stand in for modules the fixture's code imports.
 */
export async function pageScript(fixture, name, { plugins = [] } = {}) {
  const out = await build({
    configFile: false,
    logLevel: 'silent',
    plugins: [noMarks, ...plugins],
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      target: 'safari16',
      lib: { entry: resolve('tests/e2e/fixtures', fixture), formats: ['iife'], name },
    },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}
