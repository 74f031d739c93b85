#!/usr/bin/env bash
# Installs what is missing, builds the release build, and plays the package as it is meant
# to be used: first the intro, then the application form.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
build/release/vgaintro/vgaintro --frontend=auto "$@"
build/release/vokapp/vokapp --frontend=auto "$@"
