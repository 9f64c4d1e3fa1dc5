#!/usr/bin/env bash
# The checked-in demo song is exactly what its generator writes. Arguments: the build folder and
# the source folder.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/make_demo_midi" "$scratch/demo.mid"
if ! cmp "$scratch/demo.mid" "$source/resources/demo.mid"; then
  echo "FAIL: resources/demo.mid differs from what tools/make_demo_midi.cpp writes; run"
  echo "      $build/make_demo_midi resources/demo.mid"
  exit 1
fi
