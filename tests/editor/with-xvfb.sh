#!/bin/sh
# Runs a command on a private virtual X display. Xvfb picks a free display number itself and
# reports it, so test programs running in parallel never compete for one.
set -eu

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$display_file"' EXIT

# Xvfb writes the number once it accepts connections.
while [ ! -s "$display_file" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-xvfb: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done

status=0
DISPLAY=":$(head -n 1 "$display_file")" "$@" || status=$?
exit "$status"
