#!/usr/bin/env bash
# Recording speed: 60 s of the shipped intro (4,206 frames), headless, recorded to each format;
# wall time, the ratio to real time (goals: MP4 at 1280x960 at least 2, GIF and APNG at least
# 5) and the file size per minute. Then the window front end under Xvfb for 10 s with and
# without a recording: the CPU a recording adds (goal: under 10% of a core).
# Usage: bench/record_bench.sh [BUILD_DIR]   (a Release build; default build/release)
set -euo pipefail
build=${1:-build/release}
exe=$build/vgaintro/vgaintro
[[ -x $exe ]] || { echo "no $exe: build it first" >&2; exit 1; }
work=$(mktemp -d)
cleanup() { [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

echo "== headless, 60 s of show"
for ext in mp4 webm gif apng; do
    start=$(date +%s.%N)
    code=0
    "$exe" --headless --max-ms=60000 --record="$work/intro.$ext" 2>"$work/err" || code=$?
    end=$(date +%s.%N)
    [[ $code -eq 124 ]] || { echo "$ext: exit code $code"; cat "$work/err"; exit 1; }
    bytes=$(stat -c %s "$work/intro.$ext")
    awk -v e="$ext" -v s="$start" -v t="$end" -v b="$bytes" \
        'BEGIN { w = t - s; printf "%-5s %6.2f s wall, %5.1f x real time, %7.2f MB a minute\n", e, w, 60 / w, b / 1e6 }'
done

command -v Xvfb >/dev/null || { echo "no Xvfb: window figures skipped"; exit 0; }
echo "== window, vgaintro 10 s under Xvfb"
display=$((150 + $$ % 50))
while [[ -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
sleep 1
hz=$(getconf CLK_TCK)
for record in "" "--record=$work/window.mp4"; do
    # shellcheck disable=SC2086
    "$exe" --frontend=sdl $record 2>"$work/err" &
    pid=$!
    sleep 2
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 10
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$after" -v b="$before" -v hz="$hz" -v r="${record:+with a recording}" \
        'BEGIN { printf "%-22s %5.1f%% of a core\n", (r == "" ? "without a recording" : r), (a - b) / hz / 10 * 100 }'
done
