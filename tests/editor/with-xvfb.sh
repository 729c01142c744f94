#!/bin/sh
# Runs a command on a private virtual X display. Xvfb picks a free display number itself and
# reports it, so test programs running in parallel never compete for one. The display is named
# in DISPLAY and, for the test programs, in VELMOR_TEST_DISPLAY: they use no other.
set -eu

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$display_file"' EXIT

# Xvfb writes the number once it accepts connections; a loaded machine may take seconds.
waited=0
while [ ! -s "$display_file" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-xvfb: Xvfb did not start" >&2
        exit 1
    fi
    if [ "$waited" -ge 400 ]; then
        echo "with-xvfb: Xvfb did not report a display within 20 seconds" >&2
        exit 1
    fi
    waited=$((waited + 1))
    sleep 0.05
done

display=":$(head -n 1 "$display_file")"
status=0
DISPLAY="$display" VELMOR_TEST_DISPLAY="$display" "$@" || status=$?
exit "$status"
