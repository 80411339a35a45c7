#!/usr/bin/env bash
# Every image the README and the pages in docs/ show is in the repository
# (a clean clone has it); a page's image paths are from its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
count=0
for page in README.md docs/*.md; do
  [ -e "$page" ] || continue
  images=$(grep -o '!\[[^]]*\]([^)]*)' "$page" | sed 's/.*](\(.*\))/\1/')
  if [ "$page" = README.md ] && [ -z "$images" ]; then
    echo "README.md shows no images"
    exit 1
  fi
  for image in $images; do
    count=$((count + 1))
    if [ ! -s "$(dirname "$page")/$image" ]; then
      echo "$page shows $image, which is not in the repository"
      missing=1
    fi
  done
done
[ $missing -eq 0 ] && echo "all $count images the README and docs/ show are here"
exit $missing
