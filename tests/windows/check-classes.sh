#!/bin/sh
# Lists a VST3 module's factory and classes with the probe and compares them with the expected
# listing. The SDK's version is the framework's and is compared only as "VST 3".
# Usage: check-classes.sh <expected.txt> <bundle> <probe command...>
set -eu

expected=$1
bundle=$2
shift 2
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT

"$@" classes "$bundle" | tr -d '\r' | sed 's/sdk="VST 3\.[0-9.]*"/sdk="VST 3"/' >"$listing"
if ! diff -u "$expected" "$listing"; then
    echo "the module's classes differ from $expected (above)" >&2
    exit 1
fi
echo "the module lists its two classes as expected"
