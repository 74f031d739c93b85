#!/usr/bin/env bash
# Installs what is missing, builds the debug build and the sanitizer build (both with
# warnings as errors, as their presets say) and runs every test of both, then builds the fuzz targets (clang) and gives each a
# short smoke run of fixed length over its corpus.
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
exit $status
