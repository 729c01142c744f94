#!/usr/bin/env bash
# Cross-builds VELMOR for 64-bit Windows into build-windows/: the VST3 bundle
# (VELMOR_artefacts/Release/VST3/VELMOR.vst3, holding Contents/x86_64-win/VELMOR.vst3), the
# standalone program VELMOR_artefacts/Release/Standalone/VELMOR.exe and their tests, with
# Debian's MinGW-w64 compilers and Debian's JUCE package. Debian has no MinGW builds of libpng
# and libjpeg, which the framework's image code needs: they are built once from Debian's source
# packages into a private prefix (build-windows/mingw-prefix, or VELMOR_MINGW_PREFIX), fetched
# through an apt configuration of its own that leaves the machine's apt sources alone. With
# VELMOR_JUCE_SOURCE_DIR (a JUCE 7 source tree, which brings these libraries along) the tree's
# own copies are used instead, nothing is fetched, and the build goes to
# build-windows-juce-<version>/. VELMOR_LINUX_BUILD_DIR names the Linux build (build/ unless
# given) that makes the factory presets' table first and that the tests compare with.
# VELMOR_JOBS sets how many jobs build at once (the number of
# processors unless given).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

build=build-windows
jobs=${VELMOR_JOBS:-$(nproc)}
host=x86_64-w64-mingw32
toolchain="$source_dir/cmake/MinGW-w64-x86_64.cmake"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

# Writes a private apt configuration whose only sources are deb-src twins of the machine's own
# Debian sources (both the one-line and the deb822 form), with lists and cache of its own.
write_source_apt_config() {
    local apt=$1
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sourceparts"
    : >"$apt/sources.list"
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt/sources.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # One stanza per paragraph; only the stanzas that carry binary packages are twinned.
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 binary = 0; out = ""
                 for (i = 1; i <= NF; i++) {
                     if ($i ~ /^#/) continue
                     if ($i ~ /^Types:/) { if ($i ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1; out = out "Types: deb-src\n"; continue }
                     out = out $i "\n"
                 }
                 if (binary) printf "%s\n", out
             }' "$file" >"$apt/sourceparts/$(basename "$file")"
    done
    cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sourceparts";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
EOF
}

# Builds static libpng and libjpeg-turbo for MinGW from Debian's source packages into $1.
build_image_libraries() {
    local prefix=$1
    local work="$prefix/.work"
    if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/include/jpegint.h" ]; then
        return 0
    fi
    rm -rf "$work"
    mkdir -p "$work/src"
    write_source_apt_config "$work/apt"
    APT_CONFIG="$work/apt/apt.conf" apt-get update -qq
    (cd "$work/src" && APT_CONFIG="$work/apt/apt.conf" apt-get source -qq libpng1.6 libjpeg-turbo)

    local png_src jpeg_src
    png_src=$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
    jpeg_src=$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)

    # zlib comes from Debian's MinGW package (libz-mingw-w64-dev).
    cmake -S "$png_src" -B "$work/png" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELMOR_MINGW_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
    cmake --build "$work/png" --parallel "$jobs" --target install

    # The SIMD parts need an assembler the framework does not ask for; the C code decodes alike.
    cmake -S "$jpeg_src" -B "$work/jpeg" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELMOR_MINGW_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    cmake --build "$work/jpeg" --parallel "$jobs" --target install
    # The framework reads the library's internal declarations too, which Debian's package ships.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    rm -rf "$work"
}

configure=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release)
if [ -n "${VELMOR_JUCE_SOURCE_DIR:-}" ]; then
    juce=$(cd "$VELMOR_JUCE_SOURCE_DIR" && pwd)
    version=$(sed -n 's/^project(JUCE VERSION \([0-9.]*\).*/\1/p' "$juce/CMakeLists.txt")
    build="build-windows-juce-${version:-tree}"
    # JUCE 8 has left MinGW behind: its sources need headers that MinGW-w64 lacks (d2d1_3.h).
    if [ "${version%%.*}" -ge 8 ] 2>/dev/null; then
        echo "JUCE $version no longer builds with MinGW (its juce_graphics needs d2d1_3.h);" \
            "cross-build with Debian's JUCE 7 (no VELMOR_JUCE_SOURCE_DIR) or a JUCE 7 tree" >&2
        exit 1
    fi
    configure+=(-DVELMOR_JUCE_SOURCE_DIR="$juce")
else
    prefix=${VELMOR_MINGW_PREFIX:-$source_dir/$build/mingw-prefix}
    mkdir -p "$prefix"
    prefix=$(cd "$prefix" && pwd)
    build_image_libraries "$prefix"
    configure+=(-DVELMOR_MINGW_PREFIX="$prefix")
fi
# The factory presets' table is made by a Linux program at build time: the Linux build makes it.
linux_build=${VELMOR_LINUX_BUILD_DIR:-$source_dir/build}
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S . -B "$linux_build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
fi
# The Linux build loads the plug-in to describe it and needs no display (see build.sh).
DISPLAY=none cmake --build "$linux_build" --parallel "$jobs" --target velmor_factory_presets
configure+=(-DVELMOR_LINUX_BUILD_DIR="$(cd "$linux_build" && pwd)")

cmake -S . -B "$build" "${generator[@]}" "${configure[@]}"
cmake --build "$build" --parallel "$jobs"
