#!/bin/sh
# Runs a Windows program under Wine in a private Wine prefix, which the first run creates; test
# programs started at the same time share the prefix and wait for its creation. A prefix made
# --without-display gets Wine's null graphics driver: its programs have windows (the framework's
# messages travel through a hidden one) but reach no X display.
# "--stop" ends every Wine process of the prefix (its wineserver).
# Usage: wine-run.sh [--without-display] <prefix> <program.exe> [arguments...]
#        wine-run.sh <prefix> --stop
set -eu

graphics=
if [ "$1" = --without-display ]; then
    graphics=null
    shift
fi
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

if [ "${1:-}" = --stop ]; then
    exec "$wineserver" -k
fi

mkdir -p "$prefix"
(
    flock 9
    if [ ! -f "$prefix/.velmor-ready" ]; then
        "$wine" wineboot -i >/dev/null 2>&1 </dev/null
        if [ -n "$graphics" ]; then
            "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f >/dev/null 2>&1 </dev/null
        fi
        "$wineserver" -w
        touch "$prefix/.velmor-ready"
    fi
) 9>"$prefix.lock"

exec "$wine" "$@"
