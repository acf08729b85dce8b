#!/usr/bin/env bash
# Runs every test suite, each with its own runner, and closes with one line of counts.
set -uo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/test-logs

pass=0; fail=0; skip=0; broken=(); times=()
# A line per browser page closed, for bench/tests: its file, its loads, the wait for its requests.
export ZUVRA_TEST_TRACE=$PWD/build/test-logs/pages.jsonl
rm -f "$ZUVRA_TEST_TRACE"
# Every test process takes the test page from one build (test/lib/built-page.mjs): made here once,
# before several processes start at once and each find it missing.
node -e "import('./test/lib/page-vm.mjs').then((m) => m.testPage())" || broken+=(page-build)
# Browser and desktop tests are heavy: about one runner for every two cores, at least two.
cores=$(nproc 2>/dev/null || echo 2)
CONCURRENCY=${CONCURRENCY:-$(( cores / 2 > 2 ? cores / 2 : 2 ))}

# node's spec reporter ends with "ℹ pass N", "ℹ fail N", "ℹ skipped N".
node_suite() {
  local name=$1; shift
  local files
  mapfile -t files < <(find "$@" -name '*.test.mjs' 2>/dev/null | sort)
  [ ${#files[@]} -gt 0 ] || return 0
  echo "== $name (${#files[@]} files)"
  local began=$SECONDS
  local log=build/test-logs/$name.log
  node scripts/run-node-tests.mjs --times "build/test-logs/$name.times.json" "$CONCURRENCY" "${files[@]}" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local p f s
  p=$(grep -aoP '^ℹ pass \K\d+' "$log" | tail -1); f=$(grep -aoP '^ℹ fail \K\d+' "$log" | tail -1)
  s=$(grep -aoP '^ℹ skipped \K\d+' "$log" | tail -1)
  pass=$((pass + ${p:-0})); fail=$((fail + ${f:-0})); skip=$((skip + ${s:-0}))
  if [ "$rc" -ne 0 ]; then broken+=("$name"); [ "${f:-0}" -gt 0 ] || fail=$((fail + 1)); fi
  times+=("$name $((SECONDS - began)) s")
}

node_suite page test/page test/tools
node_suite browser test/browser

# Native: GoogleTest binaries and the desktop program under Xvfb, with ctest as their runner.
if [ -f build/native/CTestTestfile.cmake ]; then
  echo "== native"
  began=$SECONDS
  log=build/test-logs/native.log
  ctest --test-dir build/native --output-on-failure -j "$CONCURRENCY" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  total=$(grep -aoP 'tests passed, \d+ tests failed out of \K\d+' "$log" | tail -1)
  failed=$(grep -aoP 'tests passed, \K\d+(?= tests failed)' "$log" | tail -1)
  skipped=$(grep -acP '\*\*\*Skipped|Not Run' "$log")
  pass=$((pass + ${total:-0} - ${failed:-0})); fail=$((fail + ${failed:-0}))
  skip=$((skip + ${skipped:-0}))
  if [ "$rc" -ne 0 ]; then broken+=(native); [ "${failed:-0}" -gt 0 ] || fail=$((fail + 1)); fi
  times+=("native $((SECONDS - began)) s")
fi

# Where the time went per file and per test: bench/tests/run --logs.
echo "time: $(printf '%s, ' "${times[@]}")all $SECONDS s"

if [ ${#broken[@]} -gt 0 ]; then
  # A log's tail is often all that is read: each failed test is named again here.
  node -e '
    const fs = require("fs");
    for (const f of process.argv.slice(1)) {
      if (!fs.existsSync(f)) continue;
      for (const line of JSON.parse(fs.readFileSync(f, "utf8")).failures || []) console.log("failed: " + line);
    }' build/test-logs/page.times.json build/test-logs/browser.times.json
  [ -f build/test-logs/native.log ] && sed -n '/^The following tests FAILED:/,$p' build/test-logs/native.log | sed -n '2,$p' | grep -aP '^\s+\d+ - ' | sed 's/^\s*/failed: native /'
  echo "failing suites: ${broken[*]}"
fi
echo "total: $pass passed, $fail failed, $skip skipped"
[ "$fail" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
