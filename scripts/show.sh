#!/usr/bin/env bash
# Set-up, build of the show alone (no tests, no benchmarks), and the show in
# a window with sound (extra arguments go to tessera).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
TARGET=tessera scripts/build.sh
exec build/tessera "$@"
