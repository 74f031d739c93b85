#!/bin/sh
# Wall time of a headless vgaintro run: 60 seconds of show (4,206 frames at 70.086 Hz)
# ending in a screenshot. Goal: under 0.3 s. Usage: bench/intro_headless.sh [BUILD_DIR]
# (a Release build; default build/release).
set -eu
build=${1:-build/release}
exe=$build/vgaintro/vgaintro
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
[ -x "$exe" ] || { echo "no $exe: build the vgaintro target first" >&2; exit 1; }
# 60,000 ms of virtual time; the run is ended by --max-ms (exit code 124) and the
# screenshot is written at that moment.
start=$(date +%s.%N)
code=0
"$exe" --headless --max-ms=60000 --screenshot="$out/end.png" 2>/dev/null || code=$?
end=$(date +%s.%N)
[ "$code" -eq 124 ] || { echo "unexpected exit code $code" >&2; exit 1; }
[ -s "$out/end.png" ] || { echo "no screenshot written" >&2; exit 1; }
echo "60 s of show headless with a screenshot: $(awk "BEGIN { print $end - $start }") s wall time (goal < 0.3 s)"
