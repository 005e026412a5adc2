import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import { defineConfig } from 'eslint/config';

// The areas of the web layer (design.md, "The shape"). A folder that does not exist yet simply
// matches nothing.
const pageAreas = [
  'today',
  'calendar',
  'deadlines',
  'units',
  'settings',
  'connections',
  'updates',
  'appearance',
  'help',
  'onboarding',
  'brain',
  'vessa',
  'revise',
  'sessions',
  'studypage',
  'companion',
  'workspace',
];
const dataAreas = ['study', 'platform', 'notifications', 'notes', 'assistant', 'voice', 'revision'];
const frameAreas = ['app', 'shell'];
const allAreas = [...frameAreas, ...dataAreas, ...pageAreas];

// What each folder may not import, with the reason shown on a violation.
function forbiddenFor(area) {
  if (area === 'lib' || area === 'ui') {
    return { names: allAreas, message: `web/${area} holds shared pieces and imports no area.` };
  }
  if (dataAreas.includes(area)) {
    return { names: pageAreas, message: 'A data area imports no page area.' };
  }
  if (pageAreas.includes(area)) {
    return {
      names: pageAreas.filter((name) => name !== area),
      message: 'Pages reach each other only through web/shell/paths.ts and the descriptors.',
    };
  }
  return null;
}

// Crossings that were there before these rules are listed in eslint-suppressions.json; once one is
// mended, `npx eslint . --prune-suppressions` drops it (a stale entry fails the lint).

// Imports are relative, so whether `../x` leaves the area depends on how deep the file sits: one
// block per depth, each naming the other areas with exactly the `../` that reach `web/`.
const maxDepth = 6;
function boundaryRules() {
  const blocks = [];
  for (const area of ['lib', 'ui', ...dataAreas, ...pageAreas]) {
    const forbidden = forbiddenFor(area);
    for (let depth = 0; depth <= maxDepth; depth++) {
      const up = '\\.\\./'.repeat(depth + 1);
      blocks.push({
        files: [`web/${area}/${'*/'.repeat(depth)}*.{ts,tsx}`],
        rules: {
          'no-restricted-imports': [
            'error',
            {
              patterns: [
                {
                  regex: `^${up}(${forbidden.names.join('|')})(/|$)`,
                  message: forbidden.message,
                },
              ],
            },
          ],
        },
      });
    }
  }
  return blocks;
}

export default defineConfig(
  { ignores: ['dist/', 'build/', 'build-*/', 'node_modules/', 'bench/data/', 'bench/quicklook/corpus/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{js,mjs,ts,tsx}'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.browser },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      // A leading underscore marks a value left unused on purpose (omitting a key, a stub's argument).
      '@typescript-eslint/no-unused-vars': [
        'error',
        {
          argsIgnorePattern: '^_',
          varsIgnorePattern: '^_',
          caughtErrorsIgnorePattern: '^_',
          ignoreRestSiblings: true,
        },
      ],
      // A variable read by a closure before it is assigned cannot be const.
      'prefer-const': ['error', { ignoreReadBeforeAssign: true }],
      // Sanitisers match control characters on purpose.
      'no-control-regex': 'off',
      // The code base starts a variable with a value and overwrites it on one branch.
      'no-useless-assignment': 'off',
    },
  },
  // Node programs: the build config, the end-to-end tests (whose page scripts run in the browser),
  // the benchmarks and this file.
  {
    files: ['*.{js,ts}', 'tests/e2e/**', 'bench/**', 'web/**/*.build.ts'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  ...boundaryRules(),
);
