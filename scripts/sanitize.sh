#!/usr/bin/env bash
# The whole show headless under AddressSanitizer and UndefinedBehaviorSanitizer,
# with and without the card, then the module fuzzer for a short while. Builds
# only the show's executable and the fuzzer, with clang, into build-san/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-san}"
fuzz_seconds="${FUZZ_SECONDS:-30}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSERA_SANITIZE=ON -DTESSERA_FUZZ=ON -DTESSERA_TESTS=OFF -DTESSERA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessera fuzz_module test_modules

export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$(mktemp)
trap 'rm -rf "$log" "$log.corpus"' EXIT
passed=0
failed=0
for card in --card --no-card; do
  args=(--headless)
  [ "$card" = --no-card ] && args+=(--no-card)
  status=0
  "$build/tessera" "${args[@]}" >/dev/null 2>"$log" || status=$?
  if [ $status -ne 0 ] || grep -q -E "runtime error|Sanitizer" "$log"; then
    echo "FAIL: the whole show $card under the sanitizers (status $status)"; cat "$log"; failed=$((failed + 1))
  else
    echo "ok: the whole show $card under the sanitizers"; passed=$((passed + 1))
  fi
done

mkdir -p "$log.corpus"
cp "$build/assets/music/tessera.mod" "$build"/modules/*.mod "$log.corpus/"
if "$build/tools/modplay/fuzz_module" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
     -print_final_stats=1 "$log.corpus" >"$log" 2>&1; then
  echo "ok: the module fuzzer ran ${fuzz_seconds} s: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs"
  passed=$((passed + 1))
else
  echo "FAIL: the module fuzzer"; tail -40 "$log"; failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
