#!/usr/bin/env bash
# Builds everything and shows where the plug-in and the standalone program are.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
artefacts="$(pwd)/build/VELMOR_artefacts/Release"
echo "VST3 plug-in:       ${artefacts}/VST3/VELMOR.vst3"
echo "Standalone program: ${artefacts}/Standalone/VELMOR"
