#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`) and runs each for a while.
#   scripts/fuzz.sh [seconds-per-target] [target...]
# Default: 600 s each, every target. New inputs go to build/fuzz/corpus/<name>
# (seeded from fuzz/corpus/<name>); crashes to build/fuzz/findings/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-600}
shift || true
mkdir -p build
if ! { cmake --preset fuzz && cmake --build --preset fuzz --target lmv_fuzz_targets; } >build/fuzz-build.log 2>&1; then
  echo "fuzz: the build failed:" >&2
  grep -E -A8 'error|FAILED' build/fuzz-build.log | head -40 >&2
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  for exe in build/fuzz/fuzz/*_fuzz; do targets+=("$(basename "$exe" _fuzz)"); done
fi
mkdir -p build/fuzz/findings
# One target per core at a time: each fuzzer runs on one thread.
run_target() { # run_target <target>
  local t=$1 corpus=build/fuzz/corpus/$1 log=build/fuzz/findings/$1.log
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$t" ] && cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null
  if "build/fuzz/fuzz/${t}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="build/fuzz/findings/$t-" "$corpus" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -E '^Done' "$log" | tail -1)"
  else
    echo "fuzz $t: FAILED, see $log"
    grep -E 'ERROR|SUMMARY' "$log" | head -5
    return 1
  fi
}
jobs=$(nproc 2>/dev/null || echo 1)
status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
