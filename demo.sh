#!/usr/bin/env bash
# Builds Mirn (Release) and renders the bundled demo MIDI file through the plug-in's factory
# sounds to demo.wav. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRN_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target Mirn mirn-render
./build/mirn-render resources/demo.mid demo.wav
echo "Wrote $(pwd)/demo.wav"
