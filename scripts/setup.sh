#!/usr/bin/env bash
# Installs the Debian packages that VELMOR's build, tools and tests need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libxsimd-dev
    libasound2-dev libjack-jackd2-dev
    jackd2  # the standalone program's JACK test runs a private dummy server
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libflac-dev libvorbis-dev libogg-dev
    libsndfile1-dev  # the renderer's audio files
    libebur128-dev libsoxr-dev  # the renderer's loudness and true peak, and its high-quality resampling
    lv2-dev sordi  # sordi: sord_validate, which lv2_validate runs
    xvfb xauth x11-utils fonts-dejavu-core  # editor tests: virtual display, window listing, fonts
    clang libclang-rt-14-dev  # sanitizer and fuzzer builds (scripts/sanitizers.sh)
    ardour  # its VST3 scanner is the third-party host of the host tests
    zam-plugins calf-plugins  # third-party saturators the plug-in benchmark compares against
    python3  # scripts/performance-tables.sh's summary of the benchmarks' reports
    lv2file lv2proc audacity  # LV2 hosts the host tests run VELMOR in
    gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad  # GStreamer's lv2 element, and the elements around it
    dpkg-dev file help2man lintian desktop-file-utils  # the Debian package (scripts/package.sh) and its test
    # The Windows cross-build (scripts/build-windows.sh; dpkg-dev above unpacks the source packages
    # of libpng and libjpeg-turbo) and its tests: Wine, GoogleTest's sources, screenshots.
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine wine64 googletest imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
