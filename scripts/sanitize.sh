#!/usr/bin/env bash
# The whole show headless under AddressSanitizer and UndefinedBehaviorSanitizer,
# with and without the card, short recordings in both forms, then the module
# fuzzer for a short while. Builds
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
trap 'rm -rf "$log" "$log.corpus" "$log.mp4" "$log.mkv"' EXIT
passed=0
failed=0
# sanitized NAME ARGS...: one run of the show under the sanitizers.
sanitized() {
  local name=$1 status=0
  shift
  "$build/tessera" "$@" >/dev/null 2>"$log" || status=$?
  if [ $status -ne 0 ] || grep -q -E "runtime error|Sanitizer" "$log"; then
    echo "FAIL: $name under the sanitizers (status $status)"; cat "$log"; failed=$((failed + 1))
  else
    echo "ok: $name under the sanitizers"; passed=$((passed + 1))
  fi
}
sanitized "the whole show --card" --headless
sanitized "the whole show --no-card" --headless --no-card
# Short recordings in both forms: the frames of another size at power-on,
# and the change from the 240-line to a 200-line mode.
for form in mp4 mkv; do
  sanitized "a recording as $form" --record "$log.$form" --esc-at 0.5
  sanitized "a recording as $form across a mode change" --record "$log.$form" --start-at 9.5 --esc-at 11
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
