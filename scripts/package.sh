#!/usr/bin/env bash
# Builds everything, then makes the Debian package build/velmor_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
(cd build && cpack -G DEB)
