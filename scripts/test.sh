#!/usr/bin/env bash
# Set-up of everything the build and the tests need, the build, every test
# (unit, integration, sync, golden output and robustness), then the whole
# show under the sanitizers and the module fuzzer, then the web build in
# headless Chromium; each part's time is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
part() {
  local start=$SECONDS
  "$@"
  echo "== $* took $((SECONDS - start)) s"
}
part scripts/setup.sh
part scripts/build.sh -DTESSERA_TESTS=ON -DTESSERA_BENCHMARKS=OFF
part ctest --test-dir build --output-on-failure -j "$(nproc)"
part scripts/sanitize.sh
part scripts/web.sh --test
