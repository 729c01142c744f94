#!/bin/sh
# Runs a Windows program under Wine in a private Wine prefix, which the first run creates; test
# programs started at the same time share the prefix and wait for its creation.
# Usage: wine-run.sh <prefix> <program.exe> [arguments...]
set -eu

prefix=$1
shift

wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    wine=$(command -v wine64 || command -v wine)
fi
wineserver=/usr/lib/wine/wineserver64
if [ ! -x "$wineserver" ]; then
    wineserver=$(command -v wineserver64 || command -v wineserver)
fi

export WINEPREFIX="$prefix"
export WINELOADER="$wine"
export WINESERVER="$wineserver"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or HTML engines: their installers would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$prefix"
(
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
        "$wine" wineboot -i >/dev/null 2>&1 </dev/null
        "$wineserver" -w
    fi
) 9>"$prefix.lock"

exec "$wine" "$@"
