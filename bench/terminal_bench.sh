#!/usr/bin/env bash
# Bytes the terminal front end writes, counted through a pseudo-terminal, and the CPU it
# uses while a program waits for a key. Not a test: it prints figures and the goals beside
# them.
#
#   bench/terminal_bench.sh [BUILD_DIR]     (default: build)
set -euo pipefail

build=$(realpath "${1:-build}")
pty="$build/bench/terminal/ptycount"
vokapp="$build/vokapp/vokapp"
vgaintro="$build/vgaintro/vgaintro"
for f in "$pty" "$vokapp" "$vgaintro"; do
    [[ -x $f ]] || { echo "missing $f: build the targets ptycount, vokapp and vgaintro first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

window() { awk -v s="$2" '$1 == "window" && $2 == s { print $4 }' "$1"; }
field() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }

echo "== vokapp, 80x25"
# The logo key at 2.5 s; at 5 s the form waits in its first field; three characters typed.
"$pty" --size=80x25 --at=2500:x --mark=2500 --mark=5000 --at=5000:a --mark=5100 --at=5200:B \
    --mark=5300 --at=5400:7 --mark=5500 --end=5600 -- "$vokapp" --frontend=terminal > typing.txt
max_char=0
for s in 5000 5100 5300; do
    b=$(window typing.txt $s)
    (( b > max_char )) && max_char=$b
done
echo "typing one character in a field: at most $max_char bytes (goal: under 64)"
transition=$(window typing.txt 2500)
echo "logo to page 1 (a fade out, the new screen, a fade in, 64 steps each): $transition bytes"
echo "  one fade, repainting with 24-bit colours: about $(( transition / 2 )) bytes (goal: under 1 MB)"

# CPU while the form waits in its first field, from 5 s to 15 s.
"$pty" --size=80x25 --at=2500:x --mark=5000 --mark=15000 --end=15000 -- "$vokapp" --frontend=terminal > idle.txt
idle_ms=$(awk '$1 == "cpu_window" && $2 == 5000 { print $4 }' idle.txt)
echo "waiting 10 s for a key: $idle_ms ms of CPU, $(awk -v c="$idle_ms" 'BEGIN { printf "%.2f", c / 100 }')% of a core (goal: under 1%)"

echo "== vgaintro, 160x50"
VOK_TERMINAL_STATS="$work/stats.txt" "$pty" --size=160x50 --mark=3000 --mark=13000 --end=13000 -- \
    "$vgaintro" --frontend=terminal > intro.txt
show=$(window intro.txt 3000)
frames=$(field stats.txt frames)
skipped=$(field stats.txt skipped)
echo "the show from 3 s to 13 s: $(awk -v b="$show" 'BEGIN { printf "%.2f", b / 10 / 1e6 }') MB/s (goal: under 4 MB/s)"
echo "frames shown: $(( frames - skipped )) of $frames in 13 s," \
     "$(awk -v f="$frames" -v s="$skipped" 'BEGIN { printf "%.1f", (f - s) / 13 }') a second (goal: at least 30)"
echo "whole run: $(field stats.txt bytes) bytes, $(field stats.txt written) frames with changes"

echo "== vgaintro, 160x50, a terminal that takes only 200 KB/s"
VOK_TERMINAL_STATS="$work/slow_stats.txt" "$pty" --size=160x50 --read-rate=200000 --end=10000 -- \
    "$vgaintro" --frontend=terminal > slow.txt
echo "frames presented by the machine in 10 s: $(field slow_stats.txt frames) (70 a second when nothing waits)," \
     "written $(field slow_stats.txt written), skipped $(field slow_stats.txt skipped)"
