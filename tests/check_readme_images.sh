#!/usr/bin/env bash
# Every image the README shows is in the repository (a clean clone has it).
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
images=$(grep -o '!\[[^]]*\]([^)]*)' README.md | sed 's/.*](\(.*\))/\1/')
[ -n "$images" ] || { echo "README.md shows no images"; exit 1; }
for image in $images; do
  if [ ! -s "$image" ]; then
    echo "README.md shows $image, which is not in the repository"
    missing=1
  fi
done
[ $missing -eq 0 ] && echo "all $(echo "$images" | wc -l) images the README shows are here"
exit $missing
