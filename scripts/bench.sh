#!/usr/bin/env bash
# Speed figures of the whole show as one table: the headless show as a
# multiple of real time (best of RUNS), start-up to the first frame, peak
# memory, real-time playback in a window under a virtual X server (no
# vertical sync) with the sound through SDL's disk driver: the CPU share and
# the share of frames shown, idle and next to a busy loop on every core; and
# recording speed; the headless show against the binary of BASE (default
# main) where this branch left it, in alternating runs (what the port log
# costs when off), and with the port log on. Builds build/ with the benchmarks first,
# and BASE's tessera alone in build-base/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-5}"
span="${SPAN:-20}"  # seconds of show for the window and recording figures
base_ref="${BASE:-main}"
cmake -S . -B build -DTESSERA_BENCHMARKS=ON >/dev/null
cmake --build build -j 2 --target tessera tessera_bench >/dev/null
bin=build/tessera
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# BASE's tessera, built once per commit from its own sources.
base_bin=""
if base_rev=$(git merge-base HEAD "$base_ref" 2>/dev/null); then
  if [ "$(cat build-base/rev 2>/dev/null)" != "$base_rev" ]; then
    rm -rf build-base
    mkdir -p build-base/src
    git archive "$base_rev" | tar -x -C build-base/src
    cmake -S build-base/src -B build-base/build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_TESTS=OFF \
      -DTESSERA_BENCHMARKS=OFF >/dev/null
    cmake --build build-base/build -j 2 --target tessera >/dev/null
    echo "$base_rev" >build-base/rev
  fi
  base_bin=build-base/build/tessera
fi

# measure CMD... prints "wall user sys peak_kb" of one run.
measure() { /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null 2>&1 || true; cat "$tmp/time"; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

"$bin" --headless --trace "$tmp/trace.jsonl" >/dev/null
show_s=$(tail -n 1 "$tmp/trace.jsonl" | grep -o '^{"t_ns":[0-9]*' | grep -o '[0-9]*$' | awk '{ print $1 / 1e9 }')

best_cpu=999999; best_wall=999999; peak_kb=0
for _ in $(seq "$runs"); do
  read -r wall user sys rss < <(measure "$bin" --headless)
  cpu=$(calc "%.3f" "$user + $sys")
  best_cpu=$(calc "%.3f" "($cpu < $best_cpu) ? $cpu : $best_cpu")
  best_wall=$(calc "%.3f" "($wall < $best_wall) ? $wall : $best_wall")
  peak_kb=$rss
done

# The best of the repetitions' CPU times, in milliseconds.
startup_ms=$(build/tessera_bench --benchmark_filter=StartUpToFirstFrame --benchmark_repetitions="$runs" \
  --benchmark_format=csv 2>/dev/null | grep '^"BM_StartUpToFirstFrame",' | cut -d, -f4 | sort -g | head -n 1)

read -r _ h_user h_sys _ < <(measure "$bin" --headless --esc-at "$span")
emulation=$(calc "%.2f" "100 * ($h_user + $h_sys) / $span")
window="(no virtual X server: install xvfb)"
picture="-"
xserver="-"
smooth=()
if command -v Xvfb >/dev/null; then
  # A virtual X server of its own (a 1280 x 1024 desktop: the picture at
  # three times), so the program's CPU and the server's are measured apart.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  server_ticks() { awk '{ print $14 + $15 }' "/proc/$xvfb/stat"; }
  # window_run ARGS...: the show in a window with its sound through SDL's disk
  # driver (in real time, into /dev/null); prints "wall user sys" and leaves
  # the trace's frames_presented summary in $tmp/presented.
  window_run() {
    DISPLAY=":$(cat "$tmp/display")" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
      measure "$bin" --trace "$tmp/window.jsonl" "$@" | cut -d' ' -f1-3
    grep '"event":"frames_presented"' "$tmp/window.jsonl" >"$tmp/presented" || echo '{}' >"$tmp/presented"
  }
  field() { grep -o "\"$1\":[0-9]*" "$tmp/presented" | grep -o '[0-9]*$' || echo 0; }
  # frames_shown LABEL: one row of the frames the last run showed.
  frames_shown() {
    local shown skipped
    shown=$(field shown); skipped=$(field skipped)
    echo "| frames shown in a window, $1 | $(calc "%.1f" "100 * $shown / ($shown + $skipped + ($shown + $skipped == 0))") % ($shown of $((shown + skipped)); at most $(field most_skipped_in_a_row) skipped in a row; $(field late) late; picture and sound at most $(calc "%.1f" "$(field worst_gap_ns) / 1e6") ms apart) | $2 |"
  }
  before=$(server_ticks)
  window_run --esc-at "$span" >"$tmp/window_time"  # not through a pipe: the summary must be written first
  read -r w_wall w_user w_sys <"$tmp/window_time"
  after=$(server_ticks)
  share=$(calc "%.2f" "100 * ($w_user + $w_sys) / $w_wall")
  window="$share % of one core ($span s from the start, $(field shown) frames shown of $(($(field shown) + $(field skipped))); the show itself $emulation %)"
  picture="$(calc "%.2f" "$share - $emulation") %"
  xserver="$(calc "%.2f" "100 * ($after - $before) / $(getconf CLK_TCK) / $w_wall") % more, in the X server"
  # The share of frames shown: 20 s of the 70 Hz show (the rotating picture
  # and the dot cloud) and the 60 Hz opening's 10 s, idle, then next to a
  # busy loop on every core.
  goal_idle=">= 98 %, never two skipped in a row, picture and sound within a frame (14.3 ms)"
  for load in idle busy; do
    busy=()
    if [ "$load" = busy ]; then
      for _ in $(seq "$(nproc)"); do (while :; do :; done) & busy+=($!); done
    fi
    window_run --start-at 12 --esc-at 32 >/dev/null
    smooth+=("$(frames_shown "70 Hz show, 20 s, $load" "$([ "$load" = idle ] && echo "$goal_idle" || echo ">= 95 %")")")
    window_run --esc-at 10 >/dev/null
    smooth+=("$(frames_shown "60 Hz opening, 10 s, $load" "$([ "$load" = idle ] && echo "$goal_idle" || echo ">= 95 %")")")
    [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}"
  done
  kill "$xvfb"
fi

# cpu_of CMD...: the CPU seconds of one run, on a line.
cpu_of() { read -r _ user sys _ < <(measure "$@"); calc "%.3f" "$user + $sys"; echo; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
best() { sort -g | head -n 1; }
# This tree and BASE in turn, so that both see the same load.
compare="(no commit '$base_ref')"
if [ -n "$base_bin" ]; then
  : >"$tmp/ours"; : >"$tmp/base"
  for _ in $(seq "$runs"); do
    cpu_of "$bin" --headless >>"$tmp/ours"
    cpu_of "$base_bin" --headless >>"$tmp/base"
  done
  ours_median=$(median <"$tmp/ours"); base_median=$(median <"$tmp/base")
  compare="$ours_median s CPU here, $base_median s at $base_ref ($(git rev-parse --short "$base_rev")): $(calc "%+.1f" "100 * ($ours_median - $base_median) / $base_median") % (medians of $runs alternating runs; best $(best <"$tmp/ours") s and $(best <"$tmp/base") s)"
fi
# The port log on: every device (no palette string goes whole), and the
# card alone (the palette strings still do), written to /dev/null.
log_all=$(for _ in $(seq "$runs"); do cpu_of "$bin" --headless --port-log /dev/null; done | best)
log_card=$(for _ in $(seq "$runs"); do cpu_of "$bin" --headless --port-log /dev/null --port-log-filter card; done | best)
"$bin" --headless --port-log "$tmp/card.jsonl" --port-log-filter card >/dev/null
card_lines=$(wc -l <"$tmp/card.jsonl")

mkdir "$tmp/frames"
read -r f_wall _ _ _ < <(measure "$bin" --headless --frames "$tmp/frames" --esc-at "$span")
frames=$(find "$tmp/frames" -name '*.png' | wc -l)
read -r v_wall _ _ _ < <(measure "$bin" --headless --wav "$tmp/show.wav")

echo "| figure | measured | goal |"
echo "|---|---|---|"
echo "| whole show headless, card, every frame rasterized | $(calc "%.0f" "$show_s / $best_cpu") x real time ($show_s s of show in $best_cpu s CPU, best of $runs; $(calc "%.0f" "$show_s / $best_wall") x by wall clock) | >= 300 x |"
echo "| whole show headless, the port log off, against $base_ref | $compare | no slower |"
echo "| whole show headless with --port-log of every device to /dev/null | $log_all s CPU (best of $runs; about 20.5 million lines, 2.2 GB) | |"
echo "| the same, --port-log-filter card | $log_card s CPU (best of $runs; $card_lines lines) | as with the log off |"
echo "| start-up to the first frame, headless | $(calc "%.2f" "${startup_ms:-0}") ms | < 20 ms |"
echo "| peak memory, whole show headless | $(calc "%.1f" "$peak_kb / 1024") MiB | |"
echo "| real-time playback in a window (Xvfb, 1280 x 1024), CPU | $window | < 5 %, showing nearly every frame |"
echo "| of which drawing the picture (software, on the CPU) | $picture; $xserver | |"
for row in "${smooth[@]}"; do echo "$row"; done
echo "| recording every frame as PNG | $(calc "%.0f" "$frames / $f_wall") frames/s ($frames frames in $f_wall s) | |"
echo "| recording the whole show's WAV | $(calc "%.0f" "$show_s / $v_wall") x real time | |"

# ---- Recording the whole show, both forms ----
# Wall and processor time (the program with its encoder threads) of --record
# for the whole show as MP4 and as the archival Matroska file, as multiples of
# real time, with the machine's load average before each; the files' sizes;
# and the MP4's PSNR over RGB per frame against the archive widened to 4:3,
# which is the 4:3 PNG picture exactly, over the whole show and its closing
# scene.
load() { cut -d' ' -f1 /proc/loadavg; }
record_row() {  # record_row LABEL FILE GOAL: one table row for a whole-show recording
  local load_before wall user sys
  load_before=$(load)
  read -r wall user sys _ < <(measure "$bin" --record "$2")
  echo "| recording the whole show as $1 | $(calc "%.2f" "$show_s / $wall") x real time ($show_s s of show in $wall s, $(calc "%.1f" "$user + $sys") s CPU; load $load_before); $(calc "%.0f" "$(stat -c %s "$2") / 1048576") MiB | $3 |"
}
mp4_row=$(record_row "MP4 (H.264, AAC)" "$tmp/show.mp4" ">= 1 x")
mkv_row=$(record_row "MKV (FFV1, PCM: exact)" "$tmp/show.mkv" "")
ffmpeg -v error -nostdin -i "$tmp/show.mp4" -i "$tmp/show.mkv" -lavfi \
  "[0:v]settb=1/70,setpts=N,format=rgb24[a];[1:v]scale=1680:1260:flags=neighbor,settb=1/70,setpts=N,format=rgb24[b];[a][b]psnr=stats_file=$tmp/psnr" \
  -f null - 2>/dev/null
# The frames before the closing scene, by their times in the archive.
closing_s=$("$bin" --list-scenes | awk '$1 == "closing" { print $2 }')
before_closing=$(ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$tmp/show.mkv" |
  awk -v s="$closing_s" '$1 < s' | wc -l)
# psnr_of FIRST: the lowest and mean PSNR of the frames from number FIRST on (from 1).
psnr_of() {
  awk -v first="$1" '{ for (i = 1; i <= NF; i++) { split($i, kv, ":"); if (kv[1] == "mse_avg") m = kv[2] + 0 }
                      if (NR < first) next
                      p = m > 0 ? 10 * log(65025 / m) / log(10) : 99; if (n++ == 0 || p < low) low = p; sum += (p > 60 ? 60 : p) }
                    END { printf "lowest frame %.2f dB, mean %.2f dB over %d frames", low, sum / n, n }' "$tmp/psnr"
}
echo "$mp4_row"
echo "| the MP4's picture against the exact frames, PSNR over RGB | $(psnr_of 1) | before: lowest 31.8 dB, mean 40.0 dB |"
echo "| the same in the closing scene | $(psnr_of $((before_closing + 1))) | before: lowest 37.8 dB, mean 39.6 dB |"
echo "$mkv_row"
