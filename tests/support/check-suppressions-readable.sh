#!/usr/bin/env bash
# The sanitizers read their suppression files in every program they watch, also in those the
# tests run as the user nobody: each file named in the sanitizer options must be readable by
# nobody, wherever the clone lives (a folder only its owner may enter, as mktemp -d makes).
set -eu

files=$(printf '%s\n' "${ASAN_OPTIONS:-}" "${LSAN_OPTIONS:-}" "${UBSAN_OPTIONS:-}" "${TSAN_OPTIONS:-}" |
    tr ':' '\n' | sed -n 's/^suppressions=//p')

if [ -z "$files" ]; then
    echo "skipped: the sanitizer options name no suppression files"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: reading as nobody needs the superuser"
    exit 0
fi

for file in $files; do
    # 65534 is nobody and nogroup on Debian.
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$file"; then
        echo "the user nobody cannot read the suppression file $file"
        exit 1
    fi
done

echo "every suppression file is readable by nobody:" $files
