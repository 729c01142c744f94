#!/usr/bin/env bash
# Compares the Windows VST3 module, run under Wine by the Windows build of the probe, with the
# Linux module run by the Linux build of the same probe:
#   classes  the factory's classes and IDs are the same, and the expected ones
#   process  generated audio, with the default state and with every factory preset, comes out
#            of both within 1e-6
#   state    the default state blocks are byte-identical; a preset's state saved by Linux,
#            restored and saved by Windows, then restored and saved by Linux stays byte-identical
# Usage: compare-with-linux.sh <case> <this folder> <wine prefix> <windows probe> <windows bundle>
#                              <linux probe> <linux bundle> <linux preset states> <work folder>
set -euo pipefail

case=$1 here=$2 prefix=$3 windows_probe=$4 windows_bundle=$5
linux_probe=$6 linux_bundle=$7 linux_states=$8 work=$9

for needed in "$linux_probe" "$linux_bundle" "$linux_states"; do
    if [ ! -e "$needed" ]; then
        echo "$needed is missing: build the Linux tree first (scripts/build.sh)" >&2
        exit 1
    fi
done

rm -rf "$work"
mkdir -p "$work"

# Wine's drive Z: is the root of the file system.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
windows() { "$here/wine-run.sh" --without-display "$prefix" "$windows_probe" "$@" | tr -d '\r'; }
linux() { "$linux_probe" "$@"; }
state_argument() { if [ "$1" = - ]; then echo -; else windows_path "$1"; fi; }

presets=()
while IFS= read -r -d '' file; do
    presets+=("$file")
done < <(find "$linux_states" -name '*.state' -print0 | sort -z)
if [ ${#presets[@]} -eq 0 ]; then
    echo "no preset states in $linux_states" >&2
    exit 1
fi

case $case in
classes)
    windows classes "$(windows_path "$windows_bundle")" >"$work/windows.txt"
    linux classes "$linux_bundle" >"$work/linux.txt"
    diff -u "$work/linux.txt" "$work/windows.txt"
    cat "$work/windows.txt"
    sh "$here/check-classes.sh" "$here/expected-classes.txt" "$(windows_path "$windows_bundle")" \
        "$here/wine-run.sh" --without-display "$prefix" "$windows_probe"
    ;;
process)
    blocks=200
    for state in - "${presets[@]}"; do
        name=$(basename "$state" .state)
        linux process "$linux_bundle" "$state" "$work/linux.f32" "$blocks" >/dev/null
        windows process "$(windows_path "$windows_bundle")" "$(state_argument "$state")" \
            "$(windows_path "$work/windows.f32")" "$blocks" >/dev/null
        printf '%-22s ' "${name/#-/default}"
        linux compare "$work/linux.f32" "$work/windows.f32" 1e-6
    done
    ;;
state)
    linux state "$linux_bundle" - "$work/linux-default.state" >/dev/null
    windows state "$(windows_path "$windows_bundle")" - "$(windows_path "$work/windows-default.state")" >/dev/null
    cmp "$work/linux-default.state" "$work/windows-default.state"
    echo "default state: $(stat -c %s "$work/linux-default.state") bytes, the same from both"
    for preset in "${presets[@]}"; do
        name=$(basename "$preset" .state)
        linux state "$linux_bundle" "$preset" "$work/from-linux.state" >/dev/null
        if cmp -s "$work/from-linux.state" "$work/linux-default.state"; then
            echo "$name: the restored state is the default one" >&2
            exit 1
        fi
        windows state "$(windows_path "$windows_bundle")" "$(windows_path "$work/from-linux.state")" \
            "$(windows_path "$work/from-windows.state")" >/dev/null
        cmp "$work/from-linux.state" "$work/from-windows.state"
        linux state "$linux_bundle" "$work/from-windows.state" "$work/back-in-linux.state" >/dev/null
        cmp "$work/from-windows.state" "$work/back-in-linux.state"
        echo "$name: Linux -> Windows -> Linux, $(stat -c %s "$work/from-linux.state") bytes unchanged"
    done
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
