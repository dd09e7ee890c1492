#!/usr/bin/env bash
# Installs what is missing, builds Molvane and runs every test.
#   scripts/test.sh                 release build in build/, on Debian's JUCE
#   scripts/test.sh --sanitize      AddressSanitizer + UBSan build in build-asan/
#   scripts/test.sh --juce PATH     release build in build-<JUCE>/ on another
#                                   JUCE: its source tarball, source or install
#                                   (see scripts/juce.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)

case "${1:-}" in
  --sanitize)
    build_dir=build-asan
    cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DMOLVANE_SANITIZE=ON -DMOLVANE_BUILD_BENCHMARKS=OFF)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ;;
  --juce)
    juce_dir=$(bash scripts/juce.sh "$2")
    build_dir=build-$(basename "$juce_dir")
    cmake_args+=(-DJUCE_DIR="$juce_dir")
    ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--sanitize | --juce PATH]" >&2; exit 2 ;;
esac

cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600
