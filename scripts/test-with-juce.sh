#!/usr/bin/env bash
# Builds everything against a JUCE source tree instead of Debian's JUCE package, then runs the
# whole test suite, in a build folder of its own (build-juce-<version>). VELMOR_JOBS sets how
# many jobs build and test at once (the number of processors unless given).
# Usage: scripts/test-with-juce.sh /path/to/JUCE
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CMakeLists.txt" ] || [ ! -d "$1/modules/juce_core" ]; then
    echo "usage: scripts/test-with-juce.sh /path/to/JUCE (a JUCE source tree)" >&2
    exit 2
fi
juce=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(JUCE VERSION \([0-9.]*\).*/\1/p' "$juce/CMakeLists.txt")
build="build-juce-${version:-tree}"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVELMOR_JUCE_SOURCE_DIR="$juce"
jobs=${VELMOR_JOBS:-$(nproc)}
# The build loads the plug-in to describe it and needs no display (see build.sh).
DISPLAY=none cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
