#!/usr/bin/env bash
# Window front end under Xvfb at the default window size:
#   - vgaintro for 10 s: CPU use, and the wall-clock intervals between emulated frames
#     (goal: under 15% of a core; mean 14.268 ms within 0.5%; none over two frames);
#   - vokapp waiting on its first form page for 10 s: CPU use (goal: under 2% of a core).
# Usage: bench/sdl_bench.sh [BUILD_DIR]   (a Release build gives the meaningful figures)
set -euo pipefail

build=${1:-build-release}
intro=$build/vgaintro/vgaintro
form=$build/vokapp/vokapp
for p in "$intro" "$form"; do
    [[ -x $p ]] || { echo "missing $p: build it first" >&2; exit 1; }
done
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool" >&2; exit 1; }

work=$(mktemp -d)
display=$((100 + $$ % 100))
while [[ -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
focus() {  # window title -> focused window id
    local w=""
    for _ in $(seq 100); do w=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1) && [[ -n $w ]] && break; sleep 0.1; done
    xdotool windowfocus "$w"
    echo "$w"
}

echo "== vgaintro, 10 s"
(cd "$work" && VOK_SDL_FRAME_LOG="$work/frames.txt" exec "$OLDPWD/$intro" --frontend=sdl 2>"$work/intro.err") &
pid=$!
start_ns=$(date +%s%N)
focus vgaintro >/dev/null
# Beside it, a bare 70.086 Hz sleeper: what this machine gives any timer meanwhile.
python3 - >"$work/baseline.txt" <<'PY' &
import time
period = 1 / 70.086
t = time.monotonic()
stamps = []
for _ in range(700):
    t += period
    time.sleep(max(0.0, t - time.monotonic()))
    stamps.append(time.monotonic())
iv = [(b - a) * 1000 for a, b in zip(stamps, stamps[1:])]
print(f"a bare 70.086 Hz sleeper meanwhile: max {max(iv):.3f} ms, over two frames: {sum(1 for v in iv if v > 2000 * period)}")
PY
baseline=$!
queued_before=$(awk '{print $2}' "/proc/$pid/schedstat")
sleep 10
queued_ns=$(( $(awk '{print $2}' "/proc/$pid/schedstat" 2>/dev/null || echo 0) - queued_before ))
ticks=$(cpu_ticks $pid) || { wait $pid; echo "vgaintro ended early with exit code $?:"; cat "$work/intro.err"; exit 1; }
wall_ns=$(( $(date +%s%N) - start_ns ))
xdotool key KP_Subtract
wait $pid || true
wait $baseline || true
python3 - "$work/frames.txt" "$ticks" "$hz" "$wall_ns" "$queued_ns" <<'PY'
import sys
times = [int(l) for l in open(sys.argv[1]) if l.strip()]
ticks, hz, wall_ns = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print(f"cpu: {100.0 * ticks / hz / (wall_ns / 1e9):.1f}% of a core over {wall_ns / 1e9:.1f} s (start-up included)")
# The first second holds the window's start-up; the exit effect follows the key.
iv = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
steady = iv[70:70 + 9 * 70]
mean = sum(steady) / len(steady)
period = 1000 / 70.086
print(f"frames: {len(steady)} intervals, mean {mean:.4f} ms (goal {period:.4f}, off by {100 * (mean - period) / period:+.3f}%)")
print(f"        max {max(steady):.3f} ms, over two frames: {sum(1 for v in steady if v > 2 * period)}")
# Time the emulation thread stood ready to run while other processes held the CPUs: on a
# shared machine the long intervals come from there.
print(f"        the emulation thread waited {int(sys.argv[5]) / 1e6:.0f} ms for a CPU in those 10 s")
PY
cat "$work/baseline.txt"

echo "== vokapp waiting on the first form page, 10 s"
(cd "$work" && exec "$OLDPWD/$form" --frontend=sdl 2>"$work/form.err") &
pid=$!
focus vokapp >/dev/null
sleep 3
xdotool key space
sleep 3
a=$(cpu_ticks $pid)
sleep 10
b=$(cpu_ticks $pid)
python3 -c "print(f'cpu: {100.0 * ($b - $a) / $hz / 10:.2f}% of a core')"
xdotool key ctrl+Break
wait $pid || echo "vokapp ended with exit code $?"
