#!/usr/bin/env bash
# Long fuzzing runs. Each target runs for SECONDS (default 600) in libFuzzer's fork mode with
# FUZZ_WORKERS processes (default 2), in a scratch corpus seeded from fuzz/corpus/<target>;
# crashes, hangs (over 5 s) and inputs that need over 2 GB are kept and the run goes on.
# fuzz/dict/<target>.dict and fuzz/<target>.flags add a dictionary and flags, as in the smoke runs.
# Prints per target: executions, coverage (cov, ft), corpus size and the findings by kind.
#
# usage: scripts/fuzz-long.sh [SECONDS] [TARGET...]
#   FUZZ_WORK     scratch directory (default build/fuzz/long): <target>/corpus, /findings, /log
#   FUZZ_WORKERS  parallel fuzzing processes (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(image keyscript options packer_settings packer_markup packer_font packer_png key_decoder door_input dropfile)
fi
workers="${FUZZ_WORKERS:-2}"
work="${FUZZ_WORK:-build/fuzz/long}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$workers" >/dev/null

printf '%-16s %10s %7s %7s %7s  %s\n' target execs cov ft corpus findings
for t in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz-long: no target $t" >&2
    exit 64
  fi
  dir="$work/$t"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp fuzz/corpus/"$t"/* "$dir/corpus/"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  flags=()
  [ -f "fuzz/$t.flags" ] && mapfile -t flags <"fuzz/$t.flags"
  # Exit status 77 or a crash code only says that something was found: the log tells what.
  build/fuzz/fuzz/"${t}_fuzz" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -artifact_prefix="$dir/findings/" \
    "${dict[@]}" "${flags[@]}" "$dir/corpus" >"$dir/log" 2>&1 || true
  last="$(grep -a '^#[0-9]*: cov:' "$dir/log" | tail -n 1 || true)"
  execs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
  cov="$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")"
  ft="$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")"
  corpus="$(find "$dir/corpus" -type f | wc -l)"
  findings="$(find "$dir/findings" -type f | wc -l)"
  printf '%-16s %10s %7s %7s %7s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings in $dir/findings"
  # What broke, by kind: fork mode logs only the stack of a finding, so each one (up to 100)
  # runs once more on its own for its first line of diagnosis.
  find "$dir/findings" -type f | head -n 100 | while read -r f; do
    timeout 20 build/fuzz/fuzz/"${t}_fuzz" "${flags[@]}" "$f" 2>&1 |
      grep -aE -m1 'fuzz property broken|runtime error|^SUMMARY|ERROR: libFuzzer' |
      sed -E 's/==[0-9]+==//; s/^.*(runtime error|fuzz property broken)/\1/' | cut -c1-110 || true
  done | sort | uniq -c | sort -rn | sed 's/^/    /'
done
