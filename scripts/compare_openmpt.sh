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

# Best wall time and best processor time (user + system) of $runs runs of a
# command, in seconds, by the shell's own timer: no process of its own in
# the measurement. On a shared machine the processor time is the steadier.
best_times() {
  local best_wall="" best_cpu="" wall cpu
  for _ in $(seq "$runs"); do
    # Each run writes a new file: freeing the last one's pages is no player's work.
    rm -f "$tmp"/*.wav
    read -r wall cpu < <( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1, $2 + $3 }')
    if [ -z "$best_wall" ] || awk -v t="$wall" -v b="$best_wall" 'BEGIN { exit !(t < b) }'; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk -v t="$cpu" -v b="$best_cpu" 'BEGIN { exit !(t < b) }'; then best_cpu=$cpu; fi
  done
  echo "$best_wall $best_cpu"
}

printf "%-15s %7s  %-27s  %-27s  %s\n" "" "" "tessera-modplay" "openmpt123" "ratio"
printf "%-15s %7s  %13s %13s  %13s %13s  %6s %6s\n" module seconds "x real, wall" "x real, cpu" "x real, wall" "x real, cpu" wall cpu
for name in tessera-plain busy one_order jump_back; do
  module="$tmp/$name.mod"
  cp "$build/modules/$name.mod" "$module"
  read -r ours_wall ours_cpu < <(best_times "$build/tools/modplay/tessera-modplay" "$module" --wav "$tmp/ours.wav" --seconds "$seconds")
  "$build/tools/modplay/tessera-modplay" "$module" --wav "$tmp/ours.wav" --seconds "$seconds"
  ours_len=$(soxi -D "$tmp/ours.wav")
  theirs_wall=0 theirs_cpu=0 theirs_len=0
  if [ $have_theirs = 1 ]; then
    # --render writes MODULE.wav beside the module.
    theirs=(openmpt123 --quiet --force --render --filter 2 --samplerate 44100 --no-float --dither 0
      --channels 2 --tempo 1.2 --repeat -1 --end-time "$seconds" "$module")
    read -r theirs_wall theirs_cpu < <(best_times "${theirs[@]}")
    "${theirs[@]}" >/dev/null 2>&1
    theirs_len=$(soxi -D "$module.wav")
  fi
  awk -v n="$name" -v ol="$ours_len" -v ow="$ours_wall" -v oc="$ours_cpu" -v tl="$theirs_len" -v tw="$theirs_wall" -v tc="$theirs_cpu" '
    function rate(len, t) { return t > 0 ? len / t : 0 }
    BEGIN {
      printf "%-15s %7.1f  %13.0f %13.0f", n, ol, rate(ol, ow), rate(ol, oc)
      if (tl > 0) printf "  %13.0f %13.0f  %6.2f %6.2f\n", rate(tl, tw), rate(tl, tc), rate(ol, ow) / rate(tl, tw), rate(ol, oc) / rate(tl, tc)
      else printf "  %13s %13s  %6s %6s\n", "-", "-", "-", "-"
      if (tl > 0 && (tl - ol > 0.5 || ol - tl > 0.5)) printf "  (the two outputs differ in length: %.2f s and %.2f s)\n", ol, tl
    }'
done
