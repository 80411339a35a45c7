#!/usr/bin/env bash
# Renders the show's module to WAV with tessera-modplay and with openmpt123
# (linear interpolation, 44,100 Hz, 16-bit) and prints each one's speed as a
# multiple of real time, and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v openmpt123 >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq openmpt123 >/dev/null
  else
    echo "openmpt123 is missing: run  sudo apt-get install -y openmpt123" >&2
    exit 1
  fi
fi
build="${BUILD_DIR:-build}"
[ -x "$build/tools/modplay/tessera-modplay" ] || scripts/build.sh >/dev/null
module="$build/assets/music/tessera.mod"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
runs=${RUNS:-5}

# Best wall time of $runs runs of a command, in seconds.
best_time() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

ours=$(best_time "$build/tools/modplay/tessera-modplay" "$module" --wav "$tmp/ours.wav")
# --render writes MODULE.wav beside the module: give it a copy in $tmp.
cp "$module" "$tmp/theirs.mod"
theirs=$(best_time openmpt123 --quiet --force --render --filter 2 --samplerate 44100 --no-float --dither 0 \
  --channels 2 "$tmp/theirs.mod")
seconds=$(soxi -D "$tmp/ours.wav")
awk -v s="$seconds" -v ours="$ours" -v theirs="$theirs" 'BEGIN {
  printf "song length             %8.1f s\n", s
  printf "tessera-modplay         %8.0f x real time (%.3f s)\n", s / ours, ours
  printf "openmpt123 --filter 2   %8.0f x real time (%.3f s)\n", s / theirs, theirs
  printf "speed ratio             %8.2f\n", theirs / ours
}'
