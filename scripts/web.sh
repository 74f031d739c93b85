#!/usr/bin/env bash
# The browser version.
#   bash scripts/web.sh                 builds it into build/web/www and serves it at
#                                       http://127.0.0.1:8000/ (another port with PORT=)
#   bash scripts/web.sh build           builds it only
#   bash scripts/web.sh site DIR OUT    writes a static site into OUT that plays the intro
#                                       image in DIR: DIR/settings.txt (the sources, packed
#                                       here) or font.bin, introdata.bin and picture.bin
# The built-in intro image is packed by a native packer (build/release, or NATIVE_BUILD=).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

native=${NATIVE_BUILD:-build/release}
build=${WEB_BUILD:-build/web}
packer="$PWD/$native/tools/packer/packer"

build_web() {
  if [[ -z ${NATIVE_BUILD:-} ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target packer -j"$(nproc)"
  fi
  [[ -x $packer ]] || { echo "web.sh: no native packer at $packer" >&2; exit 1; }
  # Debian's emscripten runs its JavaScript tools with node; they need Debian's acorn.
  export NODE_PATH=/usr/share/nodejs
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DCMAKE_BUILD_TYPE=Release -DVOK_WERROR=ON -DVOK_PACKER="$packer" >/dev/null
  cmake --build "$build" -j"$(nproc)"
}

case "${1:-serve}" in
  build)
    build_web
    ;;
  serve)
    build_web
    port=${PORT:-8000}
    echo "serving $build/www at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$build/www" "$port"
    ;;
  site)
    [[ $# -eq 3 ]] || { echo "usage: bash scripts/web.sh site DIR OUT" >&2; exit 64; }
    build_web
    exec bash scripts/make-site.sh "$build/www" "$packer" "$2" "$3"
    ;;
  *)
    echo "usage: bash scripts/web.sh [build | serve | site DIR OUT]" >&2
    exit 64
    ;;
esac
