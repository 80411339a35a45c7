#!/usr/bin/env bash
# Makes the pictures of docs/how-it-works.md with the show itself, in one
# headless run: a beam picture of each scene at the moment its section
# names, and the whole show's timeline.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out=docs/how-it-works
mkdir -p "$out"
beams=()
while read -r scene seconds; do
  beams+=(--beam "$seconds:$out/$scene.png")
done <<'END'
opening 2
rotozoom 20
dot_cloud 35
text_page_1 55
twin_cubes 75
torus 98
text_page_2 125
closing 140
END
"$build/tessera" --timeline "$out/timeline.png" "${beams[@]}" >/dev/null
