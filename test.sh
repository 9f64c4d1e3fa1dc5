#!/usr/bin/env bash
# Builds Mirn and runs every test: once in a Release build, once under AddressSanitizer,
# LeakSanitizer and UBSan; then the editor's tests under ThreadSanitizer (the audio thread writes
# parameters while the editor idles); then the parsers' libFuzzer programs (tests/fuzz, built with
# clang), all eight at once for 30 s each. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRN_TESTS=ON -DMIRN_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRN_TESTS=ON -DMIRN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest -j "$jobs" --output-on-failure)

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRN_TESTS=ON -DMIRN_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target Mirn mirn_editor_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j "$jobs" --output-on-failure \
  -R '^(EditorFactory|EditorNotices|EditorWindow|EditorX11|EffectsPage|PlayingPages|PlayingPagesX11|SequencerPage|SoundPages|SoundPagesX11|PresetsPage)\.')

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRN_TESTS=ON -DMIRN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target mirn_fuzzers
tests/fuzz/run-fuzzers.sh build-fuzz 30
