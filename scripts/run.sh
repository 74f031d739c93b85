#!/usr/bin/env bash
# Installs what is missing, builds the release build, and plays the package as it is meant
# to be used: first the intro, then the application form (when the intro ended normally).
# Options go to both programs, except those of one program alone (--image=DIR: the intro).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
intro_args=() form_args=()
for arg in "$@"; do
  case $arg in
    --image|--image=*) intro_args+=("$arg") ;;
    *) intro_args+=("$arg") form_args+=("$arg") ;;
  esac
done
build/release/vgaintro/vgaintro --frontend=auto "${intro_args[@]}"
build/release/vokapp/vokapp --frontend=auto "${form_args[@]}"
