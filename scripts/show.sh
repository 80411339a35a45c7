#!/usr/bin/env bash
# Set-up of what the show alone needs, its build (no tests, no benchmarks),
# and the show in a window with sound (extra arguments go to tessera).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --show
TARGET=tessera scripts/build.sh -DTESSERA_TESTS=OFF -DTESSERA_BENCHMARKS=OFF
exec build/tessera "$@"
