#!/usr/bin/env bash
# Cross-builds VELMOR for Windows (scripts/build-windows.sh) and runs the Windows build's tests
# under Wine. They compare the Windows files with the Linux build's, so the parts of the Linux
# build they read are built first, in build/. VELMOR_JOBS sets how many jobs build and test at
# once (the number of processors unless given); VELMOR_SHOTS_DIR, if set, receives the
# standalone program's screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VELMOR_JOBS:-$(nproc)}

if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset release
fi
# The build loads the plug-in to describe it and needs no display (see build.sh).
DISPLAY=none cmake --build build --parallel "$jobs" \
    --target VELMOR_VST3 velmor-vst3-probe velmor-snapshot velmor_factory_presets

VELMOR_JOBS=$jobs VELMOR_LINUX_BUILD_DIR="$(pwd)/build" scripts/build-windows.sh
ctest --test-dir build-windows --output-on-failure --parallel "$jobs"
