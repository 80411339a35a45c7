#!/usr/bin/env bash
# Runs the tessera executable as a user would: console bytes, exit statuses,
# the trace's exit event, and byte-identical traces from identical runs.
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

"$bin" --headless --no-card --trace "$tmp/a.jsonl" >"$tmp/out" 2>"$tmp/err"
status=$?
check "no-card run exits 0" '[ $status -eq 0 ]'
printf 'GUS environment variable was not found!\r\nTessera by Seed\r\n...\r\n' >"$tmp/expected"
check "console lines exactly as printed" 'cmp -s "$tmp/out" "$tmp/expected"'
check "exit event: end, text mode, 18.2 Hz timer, masks as at start" \
  'tail -n 1 "$tmp/a.jsonl" | grep -q "\"event\":\"exit\",\"reason\":\"end\",\"video_mode\":3,\"pit_mode\":3,\"pit_count\":65536,\"pic_masks\":\[184,255\],\"card_running\":false"'
check "console events carry the text" 'grep -q "\"event\":\"console\",\"text\":\"Tessera by Seed\"" "$tmp/a.jsonl"'
check "the opening scene takes 614 frames, the second follows it" \
  'grep -q "\"event\":\"scene_end\",\"scene\":\"opening\",\"frame\":614," "$tmp/a.jsonl" && grep -q "\"event\":\"scene_start\",\"scene\":\"rotozoom\",\"frame\":614," "$tmp/a.jsonl" && grep -q "\"event\":\"scene_end\",\"scene\":\"rotozoom\"" "$tmp/a.jsonl"'

"$bin" --headless --no-card --trace "$tmp/b.jsonl" >/dev/null 2>&1
check "identical runs give identical traces" 'cmp -s "$tmp/a.jsonl" "$tmp/b.jsonl"'

"$bin" --headless --no-card --pools 16,16 >"$tmp/out" 2>/dev/null
status=$?
check "memory failure exits 1" '[ $status -eq 1 ]'
check "memory failure message without line break" '[ "$(cat "$tmp/out")" = "Couldn'"'"'t allocate memory for program!" ] && [ "$(tail -c 1 "$tmp/out" | od -An -c | tr -d " ")" = "!" ]'
"$bin" --headless --no-card --pools 1,1 >/dev/null 2>"$tmp/err"
check "memory failure says so in one line on standard error" \
  '[ $(wc -l <"$tmp/err") -eq 1 ] && grep -q "ran out of memory (pools 1 KB and 1 KB); try larger --pools" "$tmp/err"'

"$bin" --headless --frobnicate >/dev/null 2>"$tmp/err"
status=$?
check "bad option exits 2 with one line" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'

"$bin" --help >"$tmp/out"
check "help lists the options" 'grep -q -- "--esc-at" "$tmp/out" && grep -q -- "--pools" "$tmp/out"'
check "help lists the window's keys" 'grep -q "Space, P" "$tmp/out" && grep -q "F12" "$tmp/out" && grep -q "period" "$tmp/out"'

for refused in "--every 2" "--headless --raw" "--start closing --start-at 3" "--start-at 9 --esc-at 4" \
               "--list-scenes --headless" "--record show.avi" "--port-log-filter dac" \
               "--port-log p.jsonl --port-log-filter dac,vga" "--port-log p.jsonl --port-log-filter dac," \
               "--beam 12" "--beam 12:beam.jpg" "--beam soon:beam.png" "--timeline show.svg"; do
  # shellcheck disable=SC2086
  "$bin" $refused >/dev/null 2>"$tmp/err"
  status=$?
  check "refused: $refused (status 2, one line)" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'
done

# Start points: the scenes as the trace names them, with their start times.
"$bin" --headless --trace "$tmp/full.jsonl" >/dev/null 2>&1
"$bin" --list-scenes >"$tmp/scenes" 2>&1
status=$?
sed -n 's/.*"t_ns":\([0-9]*\),"event":"scene_start","scene":"\([^"]*\)","frame":\([0-9]*\),"song_position":\([0-9]*\)}/\2 \1 \3 \4/p' \
  "$tmp/full.jsonl" | awk '{ printf "%s %.3f %s %s\n", $1, $2 / 1e9, $3, $4 }' >"$tmp/expected_scenes"
sed '1d;$d' "$tmp/scenes" | awk '{ print $1, $2, $3, $4 }' >"$tmp/listed_scenes"
check "--list-scenes prints every scene the trace starts, with its time, frame and song position" \
  '[ $status -eq 0 ] && [ -s "$tmp/expected_scenes" ] && cmp -s "$tmp/expected_scenes" "$tmp/listed_scenes"'
last_scene=$(tail -n 2 "$tmp/scenes" | head -n 1 | awk '{print $1}')
"$bin" --headless --start "$last_scene" --wav "$tmp/last.wav" >/dev/null 2>"$tmp/err"
status=$?
check "--start the last scene: its sound only, status 0" '[ $status -eq 0 ] && wav_seconds=$(soxi -D "$tmp/last.wav") &&
  awk -v w="$wav_seconds" -v s="$(awk -v n="$last_scene" "\$1 == n {print \$2}" "$tmp/scenes")" -v e="$(awk "\$1 == \"(end)\" {print \$2}" "$tmp/scenes")" "BEGIN { exit !(w > e - s - 0.02 && w < e - s + 0.02) }"'
"$bin" --headless --start no_such_scene >/dev/null 2>"$tmp/err"
status=$?
check "--start an unknown scene names the scenes, status 2" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && grep -q "$last_scene" "$tmp/err"'
"$bin" --headless --start-at 9999 >/dev/null 2>"$tmp/err"
status=$?
check "--start-at past the end: one line, status 2" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'

# Pictures: 4:3 by default, one pixel per pixel with --raw.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
"$bin" --headless --no-card --snap 1:"$tmp/opening.png" --snap 12:"$tmp/roto.png" --esc-at 12.1 >/dev/null 2>&1
check "snaps are 1680x1260 in the 240-line and the 200-line modes" \
  '[ "$(png_size "$tmp/opening.png")" = 1680x1260 ] && [ "$(png_size "$tmp/roto.png")" = 1680x1260 ]'
"$bin" --headless --no-card --beam 12:"$tmp/beam.png" --esc-at 12.1 >/dev/null 2>&1
check "--beam writes the frame and its strip as one PNG, wider than the frame alone" \
  '[ "$(head -c 4 "$tmp/beam.png" | tail -c 3)" = PNG ] && [ "$(png_size "$tmp/beam.png" | cut -dx -f1)" -gt 1680 ]'
"$bin" --no-card --timeline "$tmp/timeline.png" --start-at 11 --esc-at 12.1 >/dev/null 2>&1
status=$?
check "--timeline runs headless and writes its 2400 x 910 picture" '[ $status -eq 0 ] && [ "$(png_size "$tmp/timeline.png")" = 2400x910 ]'
"$bin" --headless --no-card --raw --snap 1:"$tmp/opening.png" --snap 12:"$tmp/roto.png" --esc-at 12.1 >/dev/null 2>&1
check "--raw snaps are one pixel per pixel" \
  '[ "$(png_size "$tmp/opening.png")" = 336x252 ] && [ "$(png_size "$tmp/roto.png")" = 336x210 ]'

# Recording: a short stretch across the change from the 60 Hz to the 70 Hz mode.
if command -v ffprobe >/dev/null; then
  "$bin" --record "$tmp/rec.mp4" --start-at 9.5 --esc-at 11.5 --trace "$tmp/rec.jsonl" --frames "$tmp/recframes" \
    --raw >/dev/null 2>"$tmp/err"
  status=$?
  probe() { ffprobe -v error -select_streams "$1" -count_frames -show_entries "$2" -of csv=p=0 "$tmp/rec.mp4"; }
  check "--record writes an MP4 with H.264 video and AAC sound, status 0" \
    '[ $status -eq 0 ] && [ "$(probe v stream=codec_name)" = h264 ] && [ "$(probe a stream=codec_name)" = aac ] &&
     [ "$(probe v stream=width,height)" = "1680,1260" ] && [ ! -e "$tmp/rec.mp4.partial" ]'
  check "every displayed frame is in the recording" \
    '[ "$(probe v stream=nb_read_frames)" -eq "$(ls "$tmp/recframes" | wc -l)" ]'
  exit_t=$(grep "\"exit\"" "$tmp/rec.jsonl" | sed "s/.*\"t_ns\":\([0-9]*\),.*/\1/")
  check "the recording lasts from the start point to the exit (within 30 ms)" \
    'awk -v d="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$tmp/rec.mp4")" -v x="$exit_t" "BEGIN { e = x / 1e9 - 9.5; exit !(d > e - 0.03 && d < e + 0.03) }"'
  # The frames keep their own times: 60 Hz before the mode change, 70 Hz after.
  mode_t=$(grep "\"mode_set\",\"mode\":19" "$tmp/full.jsonl" | sed -n 2p | sed "s/.*\"t_ns\":\([0-9]*\),.*/\1/")
  check "frame times follow both frame rates" \
    'ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$tmp/rec.mp4" | sort -g |
     awk -v m="$mode_t" "{ t[NR] = \$1 } END { n = 0; for (i = 2; i <= NR; ++i) { d = t[i] - t[i-1]; if (t[i] + 9.5 < m / 1e9) { if (d < 0.0160 || d > 0.0175) exit 1 } else if (t[i-1] + 9.5 > m / 1e9) { if (d < 0.0138 || d > 0.0148) exit 1; ++n } } exit !(n > 50) }"'
  PATH=/nonexistent "$bin" --record "$tmp/none.mp4" --esc-at 1 >/dev/null 2>"$tmp/err"
  status=$?
  check "--record without ffmpeg: one line, status 4, no file" \
    '[ $status -eq 4 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && grep -q ffmpeg "$tmp/err" && [ ! -e "$tmp/none.mp4" ]'
  "$bin" --record "$tmp/no/such/dir/x.mp4" --esc-at 1 >/dev/null 2>"$tmp/err"
  status=$?
  check "--record to an unwritable place: ffmpeg's reason, status 4, nothing written" \
    '[ $status -eq 4 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && [ ! -e "$tmp/no" ]'
else
  echo "FAIL: ffprobe is missing (scripts/setup.sh installs ffmpeg)"
  fail=1
fi

"$bin" --contact-sheet "$tmp/sheet.png" >/dev/null 2>&1
status=$?
check "contact sheet is a PNG" '[ $status -eq 0 ] && [ "$(head -c 4 "$tmp/sheet.png" | tail -c 3)" = "PNG" ]'

"$bin" --headless --no-card --snap 0:"$tmp/first.png" --snap 9999:"$tmp/never.png" >/dev/null 2>"$tmp/err"
status=$?
check "a snap past the end of the show is reported with status 4" \
  '[ $status -eq 4 ] && [ -s "$tmp/first.png" ] && [ ! -e "$tmp/never.png" ] && grep -q "never.png" "$tmp/err"'

"$bin" --headless --snap 12 >/dev/null 2>"$tmp/err"
status=$?
check "--snap without a file exits 2" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --no-card >/dev/null 2>"$tmp/err"
status=$?
check "no display: one line suggesting --headless, status 2" \
  '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && grep -q -- "--headless" "$tmp/err"'

# The card's output as WAV: from any run, however it ends.
wav_ok() { [ "$(soxi -r "$1")" = 44100 ] && [ "$(soxi -c "$1")" = 2 ] && [ "$(soxi -b "$1")" = 16 ]; }
"$bin" --headless --wav "$tmp/card.wav" >/dev/null 2>&1
check "--wav writes 44,100 Hz 16-bit stereo" 'wav_ok "$tmp/card.wav"'
"$bin" --headless --no-card --wav "$tmp/silent.wav" >/dev/null 2>&1
check "--wav without a card writes a valid silent file" 'wav_ok "$tmp/silent.wav"'
"$bin" --headless --pools 16,16 --wav "$tmp/fatal.wav" >/dev/null 2>&1
check "--wav after a fatal end still writes a valid file" 'wav_ok "$tmp/fatal.wav"'

modplay="$(dirname "$bin")/tools/modplay/tessera-modplay"
module="$(dirname "$bin")/assets/music/tessera.mod"
songs="$(dirname "$bin")/modules"
tick_ns=16640000  # one song tick: 52 units of 320 us
frames_of_ticks() { echo $(( $1 * tick_ns * 44100 / 1000000000 )); }
near() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }
"$modplay" "$module" --wav "$tmp/song.wav" --seconds 3 >/dev/null 2>&1
status=$?
check "modplay renders the requested seconds" '[ $status -eq 0 ] && wav_ok "$tmp/song.wav" && [ "$(soxi -s "$tmp/song.wav")" = 132300 ]'
check "modplay output is not silent" '[ "$(sox "$tmp/song.wav" -n stat 2>&1 | awk "/Maximum amplitude/ {print (\$3 > 0.05)}")" = 1 ]'
check "modplay starts with the first row, not the upload's silence" \
  '[ "$(sox "$tmp/song.wav" -n trim 0 0.02 stat 2>&1 | awk "/Maximum amplitude/ {print (\$3 > 0.05)}")" = 1 ]'
"$modplay" "$module" --wav "$tmp/show.wav" >/dev/null 2>&1
"$modplay" "$songs/tessera-plain.mod" --wav "$tmp/plain.wav" >/dev/null 2>&1
check "the show's module sounds the same in its own form and as plain samples" \
  'cmp -s "$tmp/show.wav" "$tmp/plain.wav" && near "$(soxi -s "$tmp/show.wav")" "$(frames_of_ticks 7168)"'

# Songs end at the first row heard again: (module, extra options, ticks).
# Options are comma-separated, "-" for none.
while read -r song options ticks; do
  options=${options//,/ }
  [ "$options" = - ] && options=
  # shellcheck disable=SC2086
  "$modplay" "$songs/$song.mod" --wav "$tmp/end.wav" $options >/dev/null 2>"$tmp/err"
  status=$?
  check "modplay: $song $options ends after $ticks ticks" \
    '[ $status -eq 0 ] && [ "$(grep -cv "^tessera-modplay: length .* as written: 17% shorter" "$tmp/err")" = 0 ] &&
     near "$(soxi -s "$tmp/end.wav")" "$(frames_of_ticks "$ticks")"'
done <<'END'
one_order - 384
one_order --loop,2 1152
jump_back - 1428
END
"$modplay" "$songs/long_song.mod" --wav "$tmp/long.wav" --limit 4 >/dev/null 2>"$tmp/err"
status=$?
check "modplay stops a song that never comes back at the limit, and says so" \
  '[ $status -eq 0 ] && [ "$(soxi -s "$tmp/long.wav")" = 176400 ] && grep -q "limit" "$tmp/err"'
"$modplay" "$songs/one_order.mod" --info >"$tmp/out"
check "modplay --info shows the length, here and as written, and the samples" \
  'grep -q "^length    0:06.4 here, 0:07.7 as written: 17% shorter" "$tmp/out" && grep -q " bass " "$tmp/out"'
"$modplay" "$module" --wav "$tmp/show.wav" --seconds 1 >/dev/null 2>"$tmp/err"
check "modplay says nothing of the show's own module, written for the engine" '[ ! -s "$tmp/err" ]'

# Modules made elsewhere: (name, status, lines on standard error, what they say).
plain="$songs/one_order.mod"
size=$(stat -c %s "$plain")
head -c $((size - 1)) "$plain" >"$tmp/one_short.mod"
head -c 2108 "$plain" >"$tmp/no_samples.mod"  # the header and its one pattern
head -c 1000 /dev/zero >"$tmp/trailing.mod"; cat "$plain" "$tmp/trailing.mod" >"$tmp/trailing2.mod"
{ head -c 2108 "$plain"; head -c 1024 /dev/zero; tail -c +2109 "$plain"; } >"$tmp/eight_as_four.mod"
cp "$plain" "$tmp/tempo.mod"
printf '\x00\x00\x0f\x40' | dd of="$tmp/tempo.mod" bs=1 seek=1096 conv=notrunc status=none  # F40 at row 0, channel 3
while IFS='|' read -r name status lines expected file; do
  rm -f "$tmp/made.wav"
  "$modplay" "$tmp/$file" --wav "$tmp/made.wav" >/dev/null 2>"$tmp/err"
  got=$?
  check "modplay: $name" '[ $got -eq $status ] && [ $(wc -l <"$tmp/err") -eq $lines ] && grep -q -- "$expected" "$tmp/err" &&
    { [ $status -ne 0 ] || wav_ok "$tmp/made.wav"; }'
done <<'END'
the last sample byte missing plays, with one warning|0|2|ends inside its sample data: 1 byte is missing (the last byte of sample 9's 32)|one_short.mod
every sample missing plays, with one warning|0|2|(all 2,860 bytes of samples 1 to 9)|no_samples.mod
bytes after the samples play, with one warning|0|2|has 1,000 bytes after its sample data|trailing2.mod
an eight-channel layout signed M.K. is refused|1|1|but its .* bytes are exactly an eight-channel module's header, 1 pattern and samples|eight_as_four.mod
a tempo command is said, with the length as written|0|2|not played as written: 1 tempo command (F20..FFF)|tempo.mod
END
check "modplay says how much shorter than written a song with a tempo command plays" \
  'grep -q "^tessera-modplay: length 0:06.4 here, 0:15.0 as written: 2.3 times shorter" "$tmp/err"'
"$modplay" --help >"$tmp/out"
check "modplay --help says which effects play and which do not" 'grep -q "Played:" "$tmp/out" && grep -q "Ignored:" "$tmp/out" && grep -q "E6x pattern loop" "$tmp/out"'

# Bad input: status 1, one line on standard error, and no WAV left behind.
head -c 3000 "$module" >"$tmp/cut.mod"
{ head -c 1080 "$module"; printf 8CHN; tail -c +1085 "$module"; } >"$tmp/eight.mod"
mkdir -p "$tmp/folder"
echo "no module here" >"$tmp/text.mod"
truncate -s 17M "$tmp/huge.mod"
while read -r name expected input output; do
  rm -f "$tmp"/bad.wav*
  "$modplay" "${input//TMP/$tmp}" --wav "${output//TMP/$tmp}" >/dev/null 2>"$tmp/err"
  status=$?
  check "modplay: $name" '[ $status -eq 1 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && grep -q -- "$expected" "$tmp/err" && ! ls "$tmp"/bad.wav* >/dev/null 2>&1'
done <<END
missing-file does.not.exist TMP/none.mod TMP/bad.wav
folder is.a.folder TMP/folder TMP/bad.wav
unreadable-file cannot.be.read /proc/self/mem TMP/bad.wav
not-a-module shorter.than TMP/text.mod TMP/bad.wav
truncated-module cut.short TMP/cut.mod TMP/bad.wav
oversized-file too.large TMP/huge.mod TMP/bad.wav
eight-channels has.8.channels TMP/eight.mod TMP/bad.wav
output-in-a-missing-folder cannot.write $module TMP/no/such/bad.wav
output-is-a-folder cannot.write $module TMP/folder
output-device-full cannot.write $module /dev/full
END
"$modplay" >/dev/null 2>"$tmp/err"
status=$?
check "modplay without a module is a usage error with one line" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'

# The port log of a span: only the devices asked for, from the start point on.
"$bin" --headless --start-at 12 --esc-at 12.2 --port-log "$tmp/ports.jsonl" --port-log-filter dac,status >/dev/null 2>&1
status=$?
check "--port-log with a filter: its devices only, from the start point, each line whole" \
  '[ $status -eq 0 ] && [ "$(grep -c "\"device\":\"dac\"" "$tmp/ports.jsonl")" -gt 100 ] &&
   [ "$(grep -c "\"device\":\"status\"" "$tmp/ports.jsonl")" -gt 10 ] &&
   ! grep -v "^{\"t_ns\":[0-9]*,\"port\":\"0x3C[6-9]\|^{\"t_ns\":[0-9]*,\"port\":\"0x3DA" "$tmp/ports.jsonl" &&
   ! grep -v "\"frame\":[0-9]*,\"line\":[0-9]*}$" "$tmp/ports.jsonl" &&
   [ "$(head -n 1 "$tmp/ports.jsonl" | sed "s/^{\"t_ns\":\([0-9]*\),.*/\1/")" -ge 12000000000 ]'

# Half a second in a window, on SDL's display-less and sound-less drivers: the
# trace ends with what the window presented.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --start-at 12 --esc-at 12.5 --trace "$tmp/window.jsonl" >/dev/null 2>&1
check "a window run's trace ends with the frames it presented" \
  'tail -n 1 "$tmp/window.jsonl" | grep -q "\"event\":\"frames_presented\",\"shown\":[1-9][0-9]*,\"skipped\":"'


# Outputs that cannot be written: (case, message, options, what must not be
# left), status 4 and one line naming the file. A path under a regular file
# is unwritable even for root; /dev/full is a full disk, also behind a
# .png name.
mkdir -p "$tmp/outdir" "$tmp/taken.png"
echo file >"$tmp/plain"
ln -sf /dev/full "$tmp/full.png"
while IFS='|' read -r name expected options leftover; do
  rm -f "$tmp"/out.*
  # shellcheck disable=SC2086
  expected=${expected//TMP/$tmp}
  "$bin" --headless --no-card --esc-at 1 ${options//TMP/$tmp} >/dev/null 2>"$tmp/err"
  status=$?
  check "output failure: $name (status 4, one line, nothing left)" \
    '[ $status -eq 4 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && grep -q -- "$expected" "$tmp/err" &&
     ! ls ${leftover//TMP/$tmp} >/dev/null 2>&1'
done <<'END'
wav to a full disk|cannot write '/dev/full': No space left on device|--wav /dev/full|TMP/out.*
trace to a full disk|cannot write '/dev/full': No space left on device|--trace /dev/full|TMP/out.*
wav under a file|cannot write 'TMP/plain/out.wav': Not a directory|--wav TMP/plain/out.wav|TMP/out.*
trace under a file|cannot write 'TMP/plain/out.jsonl': Not a directory|--trace TMP/plain/out.jsonl|TMP/out.*
wav to a folder|cannot write 'TMP/outdir': it is a folder|--wav TMP/outdir|TMP/outdir/*
trace to a folder|cannot write 'TMP/outdir': it is a folder|--trace TMP/outdir|TMP/outdir/*
snap to a folder|cannot write 'TMP/taken.png': Is a directory|--snap 0.5:TMP/taken.png|TMP/taken.png/*
snap to a full disk|cannot write 'TMP/full.png': No space left on device|--snap 0.5:TMP/full.png|TMP/out.*
frames under a file|cannot make the folder 'TMP/plain/frames'|--frames TMP/plain/frames|TMP/out.*
beam to a full disk|cannot write 'TMP/full.png': No space left on device|--beam 0.5:TMP/full.png|TMP/out.*
beam to a folder|cannot write 'TMP/taken.png': Is a directory|--beam 0.5:TMP/taken.png|TMP/taken.png/*
beam past the end of the show|no beam picture at 9999.000 s|--beam 9999:TMP/out.png|TMP/out.*
timeline to a full disk|cannot write 'TMP/full.png': No space left on device|--timeline TMP/full.png|TMP/out.*
timeline to a folder|cannot write 'TMP/taken.png': Is a directory|--timeline TMP/taken.png|TMP/taken.png/*
port log to a full disk|cannot write '/dev/full': No space left on device|--port-log /dev/full|TMP/out.*
port log under a file|cannot write 'TMP/plain/out.jsonl': Not a directory|--port-log TMP/plain/out.jsonl|TMP/out.*
port log to a folder|cannot write 'TMP/outdir': it is a folder|--port-log TMP/outdir|TMP/outdir/*
END

# Ctrl-C: status 130, one line, no unfinished file left.
"$bin" --headless --wav "$tmp/out.wav" --trace "$tmp/out.jsonl" --port-log "$tmp/out.ports" >/dev/null 2>"$tmp/err" &
pid=$!
sleep 0.3
kill -INT $pid
wait $pid
status=$?
check "Ctrl-C in a headless run: status 130, one line, no file left" \
  '[ $status -eq 130 ] && [ $(wc -l <"$tmp/err") -eq 1 ] && ! ls "$tmp"/out.* >/dev/null 2>&1'
"$bin" --headless --no-card --wav "$tmp/out.wav" --trace "$tmp/out.jsonl" --port-log "$tmp/out.ports" --esc-at 1 \
  >/dev/null 2>&1
check "complete outputs keep their names, no .partial beside them" \
  'wav_ok "$tmp/out.wav" && [ -s "$tmp/out.jsonl" ] && [ -s "$tmp/out.ports" ] && [ "$(ls "$tmp"/out.* | wc -l)" -eq 3 ]'
"$bin" --headless --no-card --wav /dev/stderr --esc-at 1 2>&1 >/dev/null | head -c 44 >"$tmp/head.bin"
check "--wav to a pipe is written in place, its header once" '[ "$(head -c 4 "$tmp/head.bin")" = RIFF ]'

[ $fail -eq 0 ] && echo "cli integration: all passed"
exit $fail
