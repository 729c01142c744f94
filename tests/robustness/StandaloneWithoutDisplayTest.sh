#!/usr/bin/env bash
# Starts the standalone program where there is no display, lets it run for a moment, sends it a
# signal and checks how it ends. SIGINT is the framework's request to quit: exit status 0,
# settings written. SIGTERM ends it by the signal's default action. Both keep the effect's state
# in the settings first. Neither may end in a crash.
# With a settings case, the program starts with that settings file: one it wrote itself
# ("intact") is kept; a damaged one is set aside, named on stderr, and the program starts with
# defaults.
# Usage: StandaloneWithoutDisplayTest.sh <program> INT|TERM [intact|nested-audio-setup|
#        nested-audio-setup-text|entity-loop|processing-instruction|invalid-utf8|truncated|
#        oversized|linked-to-device]
set -u
program=$1
signal=$2
settings_case=${3:-}

home=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$home"' EXIT
settings="$home/.config/VELMOR.settings"

fail() {
    echo "FAILED: $*"
    [ -f "$home/output.txt" ] && cat "$home/output.txt"
    exit 1
}

# Waits up to the given seconds for a condition, polling every 0.1 s.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

is_running() { kill -0 "$pid" 2>/dev/null; }
has_ended() { ! is_running; }

# Running the framework once its interrupt handler is in place (signal 2: bit 1 of SigCgt).
handles_sigint() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && [ $(( 0x$mask & 2 )) -ne 0 ]
}
ready_or_ended() { handles_sigint || has_ended; }

# Starts the program, lets it run and sends the signal; sets status to how it ended.
run_once() {
    # DISPLAY=none: no display at all, whatever the caller has. Under AddressSanitizer the
    # framework unloads the display libraries it tried before the leak check runs, so their own
    # leaks show up under no library name and cannot be suppressed by one.
    # A JACK server name nobody uses: the program finds no server, whatever the machine runs.
    env -u WAYLAND_DISPLAY DISPLAY=none HOME="$home" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        JACK_DEFAULT_SERVER="velmor-no-server-$$" \
        "$program" >"$home/output.txt" 2>&1 &
    pid=$!

    wait_for 25 ready_or_ended || fail "the program did not get ready within 25 seconds"
    sleep 1
    is_running || { wait "$pid"; fail "the program ended by itself with status $?"; }
    kill -s "$signal" "$pid"

    wait_for 25 has_ended || fail "the program was still running 25 seconds after SIG$signal"
    wait "$pid"
    status=$?
    pid=
}

# A settings file the program cannot use, for the given case.
write_damaged_settings() {
    local nested
    mkdir -p "$(dirname "$settings")"
    case "$1" in
        nested-audio-setup)
            nested=$(yes '<a>' | head -n 100000 | tr -d '\n')
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="audioSetup">%s</VALUE></PROPERTIES>\n' "$nested" >"$settings"
            ;;
        nested-audio-setup-text)
            nested=$(yes '&lt;a&gt;' | head -n 100000 | tr -d '\n')
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="audioSetup" val="%s"/></PROPERTIES>\n' "$nested" >"$settings"
            ;;
        entity-loop)
            printf '%s\n' "<!DOCTYPE PROPERTIES [<!ENTITY % p \"<!ENTITY a '&#x26;a;'>\"> %p;]>" \
                '<PROPERTIES><VALUE name="shouldMuteInput" val="&a;"/></PROPERTIES>' >"$settings"
            ;;
        processing-instruction)
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="audioSetup"><?x?>text</VALUE></PROPERTIES>\n' >"$settings"
            ;;
        invalid-utf8)
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="shouldMuteInput" val="\xc3("/></PROPERTIES>\n' >"$settings"
            ;;
        truncated)
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="shouldMuteInput" val="0"/><VALUE name="audioSe' >"$settings"
            ;;
        oversized)
            # Well-formed, but two megabytes: far more than the program ever writes.
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="shouldMuteInput" val="%s"/></PROPERTIES>\n' \
                "$(head -c 2000000 /dev/zero | tr '\0' 0)" >"$settings"
            ;;
        linked-to-device)
            ln -s /dev/zero "$settings"
            ;;
        *)
            fail "unknown settings case $1"
            ;;
    esac
}

case "$settings_case" in
    "")
        ;;
    intact)
        run_once
        [ "$status" -eq 0 ] || fail "exit status $status on the first run"
        [ -s "$settings" ] || fail "no settings file written on the first run"
        # A value of its own in the file it wrote: the framework keeps it when it reads the file.
        sed -i 's|<PROPERTIES>|<PROPERTIES><VALUE name="testMarker" val="/music/rock\&amp;roll.state"/>|' "$settings"
        ;;
    linked-to-device)
        write_damaged_settings "$settings_case"
        ;;
    *)
        write_damaged_settings "$settings_case"
        cp "$settings" "$home/damaged.settings"
        ;;
esac

run_once

case "$signal" in
    INT)
        [ "$status" -eq 0 ] || fail "exit status $status after SIGINT, expected 0"
        [ -s "$settings" ] || fail "no settings file written on quitting"
        ;;
    TERM)
        [ "$status" -eq $(( 128 + 15 )) ] || fail "exit status $status after SIGTERM, expected the signal's own ending"
        ;;
esac
case "$signal" in
    INT|TERM)
        grep -q '<VALUE name="filterState" val="[0-9]*\.' "$settings" || fail "the effect's state was not kept on SIG$signal"
        ;;
    *)
        fail "unknown signal $signal"
        ;;
esac

set_aside=("$home/.config/VELMOR.settings.damaged"*)
case "$settings_case" in
    "")
        ;;
    intact)
        [ ! -e "${set_aside[0]}" ] || fail "its own settings file was set aside"
        grep -q "settings" "$home/output.txt" && fail "a message about its own settings file"
        grep -qi "jack" "$home/output.txt" && fail "messages of the JACK library, which found no server"
        grep -q '<VALUE name="testMarker" val="/music/rock&amp;roll.state"/>' "$settings" || fail "its own settings were not read and kept"
        ;;
    *)
        [ -e "${set_aside[0]}" ] || fail "the damaged settings file was not set aside"
        if [ "$settings_case" = linked-to-device ]; then
            [ "$(readlink "${set_aside[0]}")" = /dev/zero ] || fail "the set-aside file is not the link to the device"
        else
            cmp -s "${set_aside[0]}" "$home/damaged.settings" || fail "the set-aside file is not the damaged one"
        fi
        grep -q "VELMOR.settings.*set aside as ${set_aside[0]}" "$home/output.txt" || fail "no message naming the damaged file and where it went"
        grep -q "<PROPERTIES" "$settings" || fail "the new settings file is not the framework's"
        [ -L "$settings" ] && fail "the link to the device is still in use"
        [ -e "$home/damaged.settings" ] && cmp -s "$settings" "$home/damaged.settings" && fail "the damaged settings are still in use"
        ;;
esac

echo "ended with status $status after SIG$signal${settings_case:+, settings $settings_case}"
