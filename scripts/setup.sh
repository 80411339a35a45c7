#!/usr/bin/env bash
# Installs what is missing on Debian: with no arguments everything the build
# and every test need (scripts/test.sh), with --show only what building and
# running the show needs (scripts/show.sh), or the packages named as
# arguments. As root it runs apt-get itself, otherwise it prints the one
# apt-get line to run.
set -euo pipefail

# The show: compilers, CMake, the window, sound and image libraries, and the
# recordings' encoders (found through pkg-config).
show=(build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev
      libavcodec-dev libavformat-dev libavutil-dev)
# The tests, benchmarks, recordings and sanitizer build add these: test and
# benchmark libraries, python3 (the layer check), the sound and video tools,
# the reference module player, the virtual X server and clang.
tests=(python3 libgtest-dev libgmock-dev libbenchmark-dev sox ffmpeg xvfb
       openmpt123 clang libclang-rt-dev)
case "${1:-}" in
  "") packages=("${show[@]}" "${tests[@]}") ;;
  --show) packages=("${show[@]}") ;;
  *) packages=("$@") ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
