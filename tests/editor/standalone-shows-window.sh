#!/bin/sh
# Starts the standalone program on the current display, waits for its "VELMOR" window to be
# mapped, then ends the program. With "damaged", the program starts with a settings file whose
# stored audio set-up is nested too deeply to read: it must set the file aside and show its
# window all the same. Usage: standalone-shows-window.sh <program> [intact|damaged]
set -eu

program=$1
settings=${2:-intact}
settings_home=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$settings_home"
}
trap cleanup EXIT

if [ "$settings" = damaged ]; then
    mkdir -p "$settings_home/.config"
    nested=$(yes '<a>' | head -n 100000 | tr -d '\n')
    printf '<PROPERTIES><VALUE name="audioSetup">%s</VALUE></PROPERTIES>\n' "$nested" >"$settings_home/.config/VELMOR.settings"
fi

# A private home keeps the program's settings file out of the user's.
HOME="$settings_home" "$program" >"$settings_home/output.txt" 2>&1 &
pid=$!

# Each query of the display server is bounded, so a server that stops answering fails the
# test with a message instead of hanging it.
query() {
    timeout 10 xwininfo "$@"
}

# Poll for up to 30 seconds until the window shows or the program exits.
attempt=0
while [ "$attempt" -lt 300 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program exited before showing its window:" >&2
        cat "$settings_home/output.txt" >&2
        exit 1
    fi
    window=$(query -root -tree | grep '"VELMOR"' | head -n 1 | awk '{ print $1 }') || true
    if [ -n "$window" ] && query -id "$window" | grep -q "Map State: IsViewable"; then
        if [ "$settings" = damaged ] && ! [ -e "$settings_home/.config/VELMOR.settings.damaged" ]; then
            echo "the damaged settings file was not set aside" >&2
            exit 1
        fi
        echo "window \"VELMOR\" is shown"
        exit 0
    fi
    attempt=$((attempt + 1))
    sleep 0.1
done

echo "no window named VELMOR was shown within 30 seconds" >&2
exit 1
