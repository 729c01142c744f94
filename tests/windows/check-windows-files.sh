#!/usr/bin/env bash
# Reads the Windows files back with MinGW's objdump and windres and checks what they carry: the
# VST3 module exports exactly GetPluginFactory, InitDll and ExitDll under the internal name
# VELMOR.dll; the module and VELMOR.exe each hold exactly a version resource (U.S. English, code
# page 1252, fixed file version 1.0.0.0, fixed product version 0.0.0.0) and an application
# manifest (resource 2 in the module, 1 in the program), no icon; neither needs a DLL of the
# compiler's runtime or of a library beside it.
# Usage: check-windows-files.sh <objdump> <windres> <expected-version-resource.rc> <module> <program> <work folder>
set -euo pipefail

objdump=$1 windres=$2 expected=$3 module=$4 program=$5 work=$6
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "$*" >&2; failures=$((failures + 1)); }

# The module's export directory.
"$objdump" -p "$module" >"$work/module-headers.txt"
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/module-headers.txt" | awk '/\[ *[0-9]+\]/ { print $NF }' | sort | tr '\n' ' ')
[ "$exports" = "ExitDll GetPluginFactory InitDll " ] || fail "the module exports: $exports"
internal_name=$(awk '$1 == "Name" && NF == 3 { print $3 }' "$work/module-headers.txt")
[ "$internal_name" = VELMOR.dll ] || fail "the module's internal name is \"$internal_name\""
echo "module exports: $exports; internal name: $internal_name"

# The fixed version numbers: VS_FIXEDFILEINFO follows its signature 0xFEEF04BD, then the
# structure's version, then the file version and product version as two little-endian words
# each, major and minor in the first, build and revision in the second.
fixed_versions() {
    "$windres" -i "$1" -O res -o "$work/resources.res"
    local hex words=() i word
    hex=$(od -An -v -tx1 "$work/resources.res" | tr -d ' \n')
    hex=${hex#*bd04effe}
    for i in 1 2 3 4; do
        word=${hex:i * 8:8}
        words+=($((16#${word:6:2}${word:4:2}${word:2:2}${word:0:2})))
    done
    printf '%d.%d.%d.%d %d.%d.%d.%d\n' \
        $((words[0] >> 16)) $((words[0] & 65535)) $((words[1] >> 16)) $((words[1] & 65535)) \
        $((words[2] >> 16)) $((words[2] & 65535)) $((words[3] >> 16)) $((words[3] & 65535))
}

check_resources() {
    local file=$1 name=$2 file_type=$3 manifest_id=$4
    "$windres" -i "$file" -O rc >"$work/$name.rc"
    local types
    types=$(sed -n 's|^/\* Type: \(.*\)$|\1|p' "$work/$name.rc" | tr '\n' ' ')
    [ "$types" = "version 24 " ] || fail "$name holds the resource types: $types (a version and a manifest only)"
    sed -n '/^LANGUAGE/,/^END$/p' "$work/$name.rc" | sed -n '1,/^END$/p' >"$work/$name-version.rc"
    sed "s/@FILETYPE@/$file_type/" "$expected" >"$work/$name-expected-version.rc"
    diff -u "$work/$name-expected-version.rc" "$work/$name-version.rc" || fail "$name's version resource differs (above)"
    local versions
    versions=$(fixed_versions "$file")
    [ "$versions" = "1.0.0.0 0.0.0.0" ] || fail "$name's fixed file and product versions are $versions"
    grep -q "^$manifest_id 24 /\\* RT_MANIFEST \\*/" "$work/$name.rc" || fail "$name has no manifest resource $manifest_id"
    grep -q 'requestedExecutionLevel level=""asInvoker"" uiAccess=""false""' "$work/$name.rc" || fail "$name's manifest asks for another execution level"
    grep -q 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' "$work/$name.rc" || fail "$name's manifest lacks the version 6 common controls"
    local private_dlls
    private_dlls=$("$objdump" -p "$file" | sed -n 's/^\tDLL Name: //p' | grep -i -E '^(lib|zlib)' | tr '\n' ' ') || true
    [ -z "$private_dlls" ] || fail "$name needs DLLs beside it: $private_dlls"
    echo "$name: resources $types; fixed versions $versions; manifest $manifest_id; system DLLs only"
}

check_resources "$module" module 0x2 2
check_resources "$program" program 0x1 1

exit $((failures > 0))
