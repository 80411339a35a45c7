#!/usr/bin/env bash
# Installs what the build needs on Debian (or the packages named as
# arguments): as root it runs apt-get itself, otherwise it prints the one
# apt-get line to run.
set -euo pipefail

packages=(build-essential cmake pkg-config python3 libsdl2-dev libx11-dev libpng-dev
          libavcodec-dev libavformat-dev libavutil-dev
          libgtest-dev libgmock-dev libbenchmark-dev sox ffmpeg xvfb
          openmpt123 clang libclang-rt-dev)
[ $# -gt 0 ] && packages=("$@")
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
