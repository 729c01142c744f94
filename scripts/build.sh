#!/usr/bin/env bash
# Configures and builds everything into build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
fi
# The build loads the plug-in to describe it and needs no display; without DISPLAY the framework
# would try display :0, which a test's private display may hold and take away mid-build.
DISPLAY=none cmake --build build --parallel "$(nproc)"
