#!/usr/bin/env bash
# Installs what is missing, builds the debug build and the sanitizer build (both with
# warnings as errors, as their presets say) and runs every test of both, then builds the fuzz targets (clang) and gives each a
# short smoke run of fixed length over its corpus, then builds the browser version and
# runs its tests in headless Chromium against the debug build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
status=0
for preset in debug sanitize fuzz; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs" || status=1
done
echo "== web build"
NATIVE_BUILD=build/debug bash scripts/web.sh build
echo "== web tests"
/usr/bin/python3 web/tests/browser_tests.py build/web/www build/debug || status=1
exit $status
