#!/bin/sh
# Starts the standalone program on the current display, waits for its "VELMOR" window to be
# mapped, then ends the program. With "damaged", the program starts with a settings file whose
# stored audio set-up is nested too deeply to read: it must set the file aside and show its
# window all the same. With a signal, the window is ended by it and must first keep the
# effect's state in its settings file, as closing the window does: SIGINT then ends it with
# status 0, SIGTERM by the signal itself.
# Usage: standalone-shows-window.sh <program> [intact|damaged] [INT|TERM]
set -eu

program=$1
settings=${2:-intact}
signal=${3:-}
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

# A private home keeps the program's settings file out of the user's. Under AddressSanitizer the
# framework unloads the display libraries before the leak check runs at a normal end, so their
# own leaks show up under no library name and cannot be suppressed by one.
HOME="$settings_home" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$program" >"$settings_home/output.txt" 2>&1 &
pid=$!

# Each query of the display server is bounded, so a server that stops answering fails the
# test with a message instead of hanging it.
query() {
    timeout 10 xwininfo "$@"
}

# Sends the signal, waits up to 30 seconds for the end and checks the status and the state kept.
ends_by_signal() {
    kill -s "$signal" "$pid"
    ended=
    for _ in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            ended=yes
            break
        fi
        sleep 0.1
    done
    [ -n "$ended" ] || { echo "still running 30 seconds after SIG$signal" >&2; exit 1; }
    status=0
    wait "$pid" || status=$?
    pid=
    case "$signal" in
        INT) expected=0 ;;
        TERM) expected=$((128 + 15)) ;;
        *) echo "unknown signal $signal" >&2; exit 1 ;;
    esac
    [ "$status" -eq "$expected" ] || { echo "exit status $status after SIG$signal, expected $expected" >&2; cat "$settings_home/output.txt" >&2; exit 1; }
    grep -q '<VALUE name="filterState" val="[0-9]*\.' "$settings_home/.config/VELMOR.settings" 2>/dev/null \
        || { echo "the effect's state was not kept on SIG$signal" >&2; exit 1; }
    echo "ended by SIG$signal with status $status, the state kept"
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
        [ -n "$signal" ] || exit 0
        ends_by_signal
        exit 0
    fi
    attempt=$((attempt + 1))
    sleep 0.1
done

echo "no window named VELMOR was shown within 30 seconds" >&2
exit 1
