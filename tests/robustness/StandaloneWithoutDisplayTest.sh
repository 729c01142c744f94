#!/usr/bin/env bash
# Starts the standalone program where there is no display, lets it run for a moment, sends it a signal and
# checks how it ends. SIGINT is the framework's request to quit: exit status 0, settings written.
# SIGTERM ends it by the signal's default action. Neither may end in a crash.
# Usage: StandaloneWithoutDisplayTest.sh <program> INT|TERM
set -u
program=$1
signal=$2

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# With DISPLAY unset the framework still tries display :0, which a virtual display of a test
# running in parallel may hold; a display number that nothing serves is no display for certain.
display=1000
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done

# Under AddressSanitizer: the framework unloads the display libraries it tried before the leak
# check runs, so their own leaks show up under no library name and cannot be suppressed by one.
env -u WAYLAND_DISPLAY DISPLAY=":$display" HOME="$home" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$program" >"$home/output.txt" 2>&1 &
pid=$!

fail() {
    echo "FAILED: $*"
    cat "$home/output.txt"
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

# Running the framework once its interrupt handler is in place (signal 2: bit 1 of SigCgt).
for _ in $(seq 600); do
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && [ $(( 0x$mask & 2 )) -ne 0 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

sleep 1
kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended by itself with status $?"; }
kill -s "$signal" "$pid"

for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program was still running a minute after SIG$signal"

wait "$pid"
status=$?

case "$signal" in
    INT)
        [ "$status" -eq 0 ] || fail "exit status $status after SIGINT, expected 0"
        [ -s "$home/.config/VELMOR.settings" ] || fail "no settings file written on quitting"
        ;;
    TERM)
        [ "$status" -eq $(( 128 + 15 )) ] || fail "exit status $status after SIGTERM, expected the signal's own ending"
        ;;
    *)
        fail "unknown signal $signal"
        ;;
esac

echo "ended with status $status after SIG$signal"
