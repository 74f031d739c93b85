#!/bin/sh
# Wall time of whole packer runs (packer pack, process start to exit): the shipped sources
# (an indexed picture), the showcase (a truecolour picture quantised around 121 reserved
# colours) and a photograph-like truecolour 320 x 200 picture quantised to all 256 colours,
# undithered and dithered. Goal: each under 1 s. Usage: bench/packer_quantise.sh [BUILD_DIR]
# (default build/release; the best of 5 runs is shown).
set -eu
build=${1:-build/release}
packer=$build/tools/packer/packer
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
[ -x "$packer" ] || { echo "no $packer: build the packer target first" >&2; exit 1; }

# A photograph-like picture: two gradients, waves and grain, 8-bit RGB.
python3 - "$out/photo.png" <<'EOF'
import math, random, struct, sys, zlib
random.seed(7)
w, h = 320, 200
raw = bytearray()
for y in range(h):
    raw.append(0)
    for x in range(w):
        u, v = x / w, y / h
        if v < 0.55 + 0.1 * math.sin(u * 9):
            c = (40 + 200 * v + 60 * u, 80 + 120 * v, 200 - 60 * v + 40 * math.sin(u * 3))
        else:
            c = (60 + 80 * math.sin(x * 0.05) * math.sin(y * 0.07) + 40 * u, 110 + 60 * math.sin(x * 0.021 + y * 0.03), 40 + 30 * v)
        raw += bytes(max(0, min(255, int(k + random.gauss(0, 6)))) for k in c)
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b''))
EOF
cp "$src/vgaintro/showcase/scroll.txt" "$src/vgaintro/showcase/end.bin" "$out/"
for dither in 0 1; do
    printf 'picture = photo.png\nfont = %s\ntext = scroll.txt\nend_screen = end.bin\nscroll_speed = 2\ndither = %s\n' \
        "$src/vgaintro/data/font.txt" "$dither" >"$out/photo-$dither.txt"
done

best() {  # best wall time of 5 runs of: packer pack SETTINGS
    best=
    for i in 1 2 3 4 5; do
        start=$(date +%s.%N)
        "$packer" pack "$1" "$out/image" >"$out/stdout.txt"
        end=$(date +%s.%N)
        best=$(awk -v b="${best:-1e9}" -v t="$(awk "BEGIN { print $end - $start }")" 'BEGIN { print (t < b) ? t : b }')
    done
    echo "$best"
}
report() {
    echo "$1: $(best "$2") s wall time (goal < 1 s)"
    sed 's/^[^:]*: /    /' "$out/stdout.txt"
}
report "shipped sources (indexed picture)" "$src/vgaintro/data/settings.txt"
report "showcase (truecolour, 121 reserved)" "$src/vgaintro/showcase/settings.txt"
report "photograph 320x200, dither = 0" "$out/photo-0.txt"
report "photograph 320x200, dither = 1" "$out/photo-1.txt"
