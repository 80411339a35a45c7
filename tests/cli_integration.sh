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

"$bin" --headless --frobnicate >/dev/null 2>"$tmp/err"
status=$?
check "bad option exits 2 with one line" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'

"$bin" --help >"$tmp/out"
check "help lists the options" 'grep -q -- "--esc-at" "$tmp/out" && grep -q -- "--pools" "$tmp/out"'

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
"$bin" --headless --wav "$tmp/no/such/dir.wav" >/dev/null 2>"$tmp/err"
status=$?
check "--wav to an unwritable place exits 2 with one line" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'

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
    '[ $status -eq 0 ] && [ ! -s "$tmp/err" ] && near "$(soxi -s "$tmp/end.wav")" "$(frames_of_ticks "$ticks")"'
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
check "modplay --info shows the length and the samples" 'grep -q "^length    0:06.4$" "$tmp/out" && grep -q " bass " "$tmp/out"'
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

for option in --wav --trace; do
  "$bin" --headless --no-card $option "$tmp" >/dev/null 2>"$tmp/err"
  status=$?
  check "a folder given to $option fails with one line" '[ $status -eq 2 ] && [ $(wc -l <"$tmp/err") -eq 1 ]'
done

[ $fail -eq 0 ] && echo "cli integration: all passed"
exit $fail
