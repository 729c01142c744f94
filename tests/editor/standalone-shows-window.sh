#!/bin/sh
# Starts the standalone program on the current display, waits for its "VELMOR" window to be
# mapped, then ends the program. Usage: standalone-shows-window.sh <program>
set -eu

program=$1
settings_home=$(mktemp -d)
# A private home keeps the program's settings file out of the user's.
HOME="$settings_home" "$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$settings_home"' EXIT

# Poll until the window shows or the program exits; the bound only stops a hung run.
attempt=0
while [ "$attempt" -lt 1200 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program exited before showing its window" >&2
        exit 1
    fi
    if xwininfo -root -tree | grep -q '"VELMOR"'; then
        window=$(xwininfo -root -tree | grep '"VELMOR"' | head -n 1 | awk '{ print $1 }')
        if xwininfo -id "$window" | grep -q "Map State: IsViewable"; then
            echo "window \"VELMOR\" is shown"
            exit 0
        fi
    fi
    attempt=$((attempt + 1))
    sleep 0.1
done

echo "no window named VELMOR appeared" >&2
exit 1
