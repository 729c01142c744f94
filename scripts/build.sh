#!/usr/bin/env bash
# Configures and builds everything into build/ (Release, the "release" preset).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset release
fi
# The build loads the plug-in to describe it and needs no display; without DISPLAY the framework
# would try display :0, which a test's private display may hold and take away mid-build.
DISPLAY=none cmake --build build --parallel "$(nproc)"
