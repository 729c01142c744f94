#!/usr/bin/env bash
# Starts VELMOR.exe under Wine on the current (private, virtual) display, in its own Wine
# prefix, and checks what a user would see and keep: the "VELMOR" window shows the editor laid
# out as the Linux build draws it (a screenshot of the window against velmor-snapshot's picture
# of the same state), closing the window quits the program with exit code 0, and the settings
# file is then VELMOR\VELMOR.settings inside the user's application-data folder, holding the
# framework's keys. The screenshots stay in the work folder (and in VELMOR_SHOTS_DIR if set).
# Usage: standalone-under-wine.sh <this folder> <wine prefix> <VELMOR.exe> <velmor-snapshot> <work folder>
set -euo pipefail

here=$1 prefix=$2 program=$3 snapshot=$4 work=$5

if [ ! -x "$snapshot" ]; then
    echo "$snapshot is missing: build the Linux tree first (scripts/build.sh)" >&2
    exit 1
fi

rm -rf "$work"
mkdir -p "$work"
# Each run starts without settings: the first start writes them.
rm -rf "$prefix"/drive_c/users/*/AppData/Roaming/VELMOR

pid=
# The prefix is this test's alone: stopping its wineserver ends the program if it still runs, and
# Wine's own processes for the display.
cleanup() {
    "$here/wine-run.sh" "$prefix" --stop 2>/dev/null || true
    if [ -n "$pid" ]; then
        wait "$pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

"$here/wine-run.sh" "$prefix" "$program" >"$work/output.txt" 2>&1 &
pid=$!

query() { timeout 10 xwininfo "$@"; }

# The prefix may be new: Wine sets it up first, which takes a while on a loaded machine.
window=
for _ in $(seq 1200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program exited before showing its window:" >&2
        cat "$work/output.txt" >&2
        exit 1
    fi
    window=$(query -root -tree | grep '"VELMOR"' | head -n 1 | awk '{ print $1 }') || true
    if [ -n "$window" ] && query -id "$window" | grep -q "Map State: IsViewable"; then
        break
    fi
    window=
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no window named VELMOR was shown within 120 seconds" >&2
    exit 1
fi

# The program starts with its default state: the editor's default look, in the larger layout.
"$snapshot" --mode SOFT --theme dark --saturation 0 --odd-even 0 --layout more --output "$work/linux.png" >/dev/null
read -r editor_width editor_height < <(identify -format '%w %h\n' "$work/linux.png")

# The editor fills the window below its title bar and notice, inside a one-pixel frame. The
# window paints a moment after it is mapped; a screenshot is taken until one matches.
tolerance=0.03
matched=
for _ in $(seq 30); do
    import -window "$window" "$work/windows.png"
    read -r width height < <(identify -format '%w %h\n' "$work/windows.png")
    if [ "$width" -eq $((editor_width + 2)) ] && [ "$height" -gt $((editor_height + 2)) ]; then
        convert "$work/windows.png" -crop "${editor_width}x${editor_height}+1+$((height - editor_height - 1))" +repage \
            png24:"$work/windows-editor.png"
        difference=$(compare -metric RMSE "$work/windows-editor.png" png24:"$work/linux.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
        if awk -v d="$difference" -v t="$tolerance" 'BEGIN { exit !(d < t) }'; then
            matched=yes
            break
        fi
    fi
    sleep 1
done
compare "$work/windows-editor.png" png24:"$work/linux.png" "$work/difference.png" 2>/dev/null || true
if [ -n "${VELMOR_SHOTS_DIR:-}" ]; then
    mkdir -p "$VELMOR_SHOTS_DIR"
    cp "$work"/*.png "$VELMOR_SHOTS_DIR/"
fi
if [ -z "$matched" ]; then
    echo "the window (${width:-?} x ${height:-?}) does not show the editor as the Linux build draws it:" \
        "RMSE ${difference:-none} (at most $tolerance); see $work" >&2
    exit 1
fi
echo "window \"VELMOR\" is ${width} x ${height}; its editor differs from the Linux snapshot by RMSE $difference"

# Closing the window (Wine's taskkill without /f posts WM_CLOSE) quits the program.
"$here/wine-run.sh" "$prefix" taskkill /im VELMOR.exe >/dev/null
status=
for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
        break
    fi
    sleep 0.1
done
if [ -z "$status" ]; then
    echo "the program did not quit within 60 seconds of its window being closed" >&2
    exit 1
fi
pid=
if [ "$status" -ne 0 ]; then
    echo "the program quit with exit code $status:" >&2
    cat "$work/output.txt" >&2
    exit 1
fi
echo "the program quit with exit code 0"

shopt -s nullglob
settings=("$prefix"/drive_c/users/*/AppData/Roaming/VELMOR/VELMOR.settings)
if [ ${#settings[@]} -ne 1 ]; then
    echo "no VELMOR\\VELMOR.settings in the user's application-data folder:" >&2
    find "$prefix/drive_c/users" -iname '*velmor*' >&2
    exit 1
fi
for key in filterState shouldMuteInput audioSetup; do
    if ! grep -q "<VALUE name=\"$key\"" "${settings[0]}"; then
        echo "the settings file lacks the key $key:" >&2
        cat "${settings[0]}" >&2
        exit 1
    fi
done
echo "settings written to ${settings[0]#"$prefix/"}"
