#!/usr/bin/env bash
# Every test layer: the web layer's unit tests, the back end's tests, then the real app and
# browser tests under a virtual display with a session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

echo "== web layer (vitest)"
npx vitest run

echo "== back end (ctest)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 120

echo "== desktop and browser (node --test, under Xvfb)"
export LUMORA_BUILD_DIR=$PWD/$build
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
  node --test --test-concurrency=1 tests/e2e/
