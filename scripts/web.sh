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
    src=$2 out=$3
    build_web
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    if [[ -f $src/settings.txt ]]; then
      "$packer" pack "$src/settings.txt" "$tmp"
    else
      for f in font.bin introdata.bin picture.bin; do
        [[ -f $src/$f ]] || { echo "web.sh: $src has neither settings.txt nor $f" >&2; exit 66; }
        cp "$src/$f" "$tmp/"
      done
      "$packer" check "$tmp"
    fi
    mkdir -p "$out/image"
    cp "$build/www/vok.js" "$build/www/vok.wasm" "$build/www/page.js" "$out/"
    cp "$tmp/font.bin" "$tmp/introdata.bin" "$tmp/picture.bin" "$out/image/"
    sed 's|<body data-image="">|<body data-image="image/">|' "$build/www/index.html" > "$out/index.html"
    echo "web.sh: $out is a static site that plays $src: serve its files from any web server"
    ;;
  *)
    echo "usage: bash scripts/web.sh [build | serve | site DIR OUT]" >&2
    exit 64
    ;;
esac
