#!/usr/bin/env bash
# `make fuzz`: builds the fuzz harnesses (test/fuzz) with clang, libFuzzer and AddressSanitizer
# in build/fuzz and runs them one after another, each for the given number of seconds.
#   bash scripts/fuzz.sh SECONDS [HARNESS...]     (default: every harness)
# New inputs go to build/fuzz/corpus/HARNESS, crashes to build/fuzz/crashes/; a crash ends the
# run with its file named. Keep a crash as a seed in test/fuzz/corpus/HARNESS with its fix.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all=(bridge_call listener_request manifest window_state save_image_base64)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")

bash scripts/setup.sh --fuzz
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZUVRA_FUZZ=ON >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("zuvra-fuzz-$h"); done
cmake --build "$build" --target "${targets[@]}" -- --quiet

# A run allocates far less than 16 MB, so a small quarantine still catches a use after free, and
# no fill of new memory: about twice the runs a second. Set ASAN_OPTIONS to choose otherwise.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}
mkdir -p "$build/crashes" "$build/logs"
summary=()
status=0
for h in "${harnesses[@]}"; do
  mkdir -p "$build/corpus/$h"
  log="$build/logs/$h.log"
  echo "== $h (${seconds} s)"
  rc=0
  "$build/zuvra-fuzz-$h" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$h-" "$build/corpus/$h" "test/fuzz/corpus/$h" >"$log" 2>&1 || rc=$?
  runs=$(grep -aoP 'stat::number_of_executed_units:\s*\K\d+' "$log" | tail -1)
  if [ "$rc" -ne 0 ]; then
    status=1
    grep -aE 'ERROR|fuzz check failed|Test unit written' "$log" | head -5 || true
    summary+=("$h: FAILED after ${runs:-?} runs (log: $log)")
  else
    summary+=("$h: ${runs:-?} runs, no crash")
  fi
done
printf '%s\n' "${summary[@]}"
exit "$status"
