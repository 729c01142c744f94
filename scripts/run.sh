#!/usr/bin/env bash
# Builds everything, then renders the built-in demo through each of the five modes into out/
# and shows the levels, where the files are, and where the plug-in and the standalone program are.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh

# The demo is generated each time; --force replaces the files of an earlier run.
build/tools/render/velmor-render --demo out --force

artefacts="$(pwd)/build/VELMOR_artefacts/Release"
echo
echo "VST3 plug-in:       ${artefacts}/VST3/VELMOR.vst3"
echo "LV2 plug-in:        ${artefacts}/LV2/VELMOR.lv2"
echo "Standalone program: ${artefacts}/Standalone/VELMOR"
echo "Offline renderer:   $(pwd)/build/tools/render/velmor-render"
echo "Plug-in benchmark:  $(pwd)/build/tools/bench/velmor-bench"
