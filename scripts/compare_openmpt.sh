#!/usr/bin/env bash
# Speed of tessera-modplay against openmpt123 (linear interpolation) at equal
# work: the same ordinary module to both players (plain samples; the show's
# song in that form too), the same number of seconds of 44,100 Hz 16-bit
# stereo written to a WAV file, each player's best of several runs. Prints
# each one as a multiple of real time and their ratio.
#   SOUND_SECONDS (default 600) and RUNS (default 7) change the work.
# Our engine ticks at a fixed 60 Hz; openmpt123 gets tempo factor 1.2 (its
# 50 Hz made 60), so both play the same notes at the same pace and loop the
# song until the seconds are full.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
seconds=${SOUND_SECONDS:-600}
runs=${RUNS:-7}
if [ ! -x "$build/tools/modplay/tessera-modplay" ] || [ ! -f "$build/modules/busy.mod" ]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" -j2 --target tessera-modplay test_modules >/dev/null
fi
have_theirs=1
command -v openmpt123 >/dev/null || have_theirs=0
[ $have_theirs = 1 ] || echo "openmpt123 is not installed (scripts/setup.sh installs it): tessera-modplay alone" >&2
# Outputs go to memory where there is a tmpfs, so disk write-back does not
# time the players.
tmp=$(mktemp -d -p "$( [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$tmp"' EXIT

# Best wall time of $runs runs of a command, in seconds (the shell's own
# timer: no process of its own in the measurement).
best_time() {
  local best="" t
  for _ in $(seq "$runs"); do
    # Each run writes a new file: freeing the last one's pages is no player's work.
    rm -f "$tmp"/*.wav
    t=$( { TIMEFORMAT=%R; time "$@" >/dev/null 2>&1; } 2>&1 )
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

printf "%-16s %9s %16s %16s %7s\n" module seconds "tessera-modplay" "openmpt123" ratio
for name in tessera-plain busy one_order jump_back; do
  module="$tmp/$name.mod"
  cp "$build/modules/$name.mod" "$module"
  ours=$(best_time "$build/tools/modplay/tessera-modplay" "$module" --wav "$tmp/ours.wav" --seconds "$seconds")
  ours_len=$(soxi -D "$tmp/ours.wav")
  if [ $have_theirs = 1 ]; then
    # --render writes MODULE.wav beside the module.
    theirs=$(best_time openmpt123 --quiet --force --render --filter 2 --samplerate 44100 --no-float --dither 0 \
      --channels 2 --tempo 1.2 --repeat -1 --end-time "$seconds" "$module")
    theirs_len=$(soxi -D "$module.wav")
  else
    theirs=0 theirs_len=0
  fi
  awk -v n="$name" -v s="$seconds" -v o="$ours" -v ol="$ours_len" -v t="$theirs" -v tl="$theirs_len" 'BEGIN {
    ours = ol / o
    if (t > 0) { theirs = tl / t; printf "%-16s %9.1f %14.0f x %14.0f x %7.2f\n", n, ol, ours, theirs, ours / theirs }
    else printf "%-16s %9.1f %14.0f x %16s %7s\n", n, ol, ours, "-", "-"
    if (t > 0 && (tl - ol > 0.5 || ol - tl > 0.5)) printf "  (the two outputs differ in length: %.2f s and %.2f s)\n", ol, tl
  }'
done
