#!/usr/bin/env bash
# Writes a static site that plays one intro image: the browser version's files from WWW and
# the image, packed from SRC/settings.txt or taken (and checked) from SRC's three .bin files.
# bash scripts/web.sh site DIR OUT builds the browser version and calls this.
# Usage: scripts/make-site.sh WWW PACKER SRC OUT
set -euo pipefail
[[ $# -eq 4 ]] || { echo "usage: scripts/make-site.sh WWW PACKER SRC OUT" >&2; exit 64; }
www=$1 packer=$2 src=$3 out=$4
for f in index.html page.js vok.js vok.wasm; do
  [[ -f $www/$f ]] || { echo "make-site: $www/$f is missing: build the browser version first" >&2; exit 66; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [[ -f $src/settings.txt ]]; then
  "$packer" pack "$src/settings.txt" "$tmp" >/dev/null
else
  for f in font.bin introdata.bin picture.bin; do
    [[ -f $src/$f ]] || { echo "make-site: $src has neither settings.txt nor $f" >&2; exit 66; }
    cp "$src/$f" "$tmp/"
  done
  "$packer" check "$tmp" >/dev/null
fi
mkdir -p "$out/image"
cp "$www/page.js" "$www/vok.js" "$www/vok.wasm" "$out/"
cp "$tmp/font.bin" "$tmp/introdata.bin" "$tmp/picture.bin" "$out/image/"
sed 's|<body data-image="">|<body data-image="image/">|' "$www/index.html" > "$out/index.html"
echo "make-site: $out plays $src; serve its files from any static web server"
