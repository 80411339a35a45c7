#!/usr/bin/env bash
# Makes the README's stills with the show itself: one 4:3 frame of six scenes.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
mkdir -p docs/stills
"$build/tessera" --headless --snap 5:docs/stills/opening.png --snap 20:docs/stills/rotozoom.png \
  --snap 55:docs/stills/text_page.png --snap 75:docs/stills/twin_cubes.png --snap 98:docs/stills/torus.png \
  --snap 140:docs/stills/closing.png --esc-at 140.1 >/dev/null
