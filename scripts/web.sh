#!/usr/bin/env bash
# The show in a web browser: installs what is missing (Emscripten, as root
# with apt-get), builds the page into build-web/page/ (index.html, its
# scripts and the WebAssembly module) and serves that folder on a local port,
# printing the address. --build-only stops after the build; --test then runs
# the browser test (tests/web: headless Chromium against the native build,
# which it builds too). PORT=8000 (default) picks the port.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
packages=(emscripten python3)
[ "$mode" = "--test" ] && packages+=(chromium)
scripts/setup.sh "${packages[@]}"
# Emscripten's optimizer needs the acorn module of Debian's node-acorn, which a
# node from elsewhere does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The data generators run natively, from build/.
native="${NATIVE_BUILD_DIR:-build}"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
tools=(block_art font_art modgen page_texts scene_pictures sine_table)
[ "$mode" = "--test" ] && tools+=(tessera)
cmake --build "$native" -j "$(nproc)" --target "${tools[@]}"

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTESSERA_TESTS=OFF -DTESSERA_BENCHMARKS=OFF \
  -DTESSERA_NATIVE_BUILD="$PWD/$native" >/dev/null
cmake --build build-web -j "$(nproc)" --target tessera_web
echo "Built build-web/page/"

[ "$mode" = "--build-only" ] && exit 0
if [ "$mode" = "--test" ]; then
  cd tests/web
  npm ci --ignore-scripts --no-audit --no-fund >/dev/null
  TESSERA_NATIVE="../../$native/tessera" exec node --test
fi
port="${PORT:-8000}"
echo "Serving the show at http://localhost:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
