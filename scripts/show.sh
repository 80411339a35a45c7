#!/usr/bin/env bash
# Set-up, build, and the show in a window (extra arguments go to tessera).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/tessera "$@"
