#!/usr/bin/env bash
# The skin generator writes the same bytes on every run, and those are the pictures the build
# linked in. Arguments: the build folder and the source folder.
set -euo pipefail
build=$1
generator="$build/tools/mirn_skin_generator"
if [ ! -x "$generator" ]; then
  echo "SKIP: no skin generator in $build (built without the GUI kit)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/a" "$scratch/b"
"$generator" "$scratch/a"
"$generator" "$scratch/b"
count=$(ls "$scratch/a" | wc -l)
if [ "$count" -ne 43 ]; then
  echo "FAIL: the generator wrote $count pictures, not 43"
  exit 1
fi
for file in "$scratch/a"/*.png; do
  name=$(basename "$file")
  cmp "$file" "$scratch/b/$name" || { echo "FAIL: $name differs between two runs"; exit 1; }
  cmp "$file" "$build/resources/skin/$name" || { echo "FAIL: $name differs from the linked picture"; exit 1; }
done
echo "43 pictures, the same on every run"
