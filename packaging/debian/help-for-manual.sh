#!/bin/sh
# help2man runs this as the tool: it runs the tool with the given option and writes its usage
# lines the way help2man reads a synopsis, "Usage: tool ..." then "  or: tool ...", whether the
# tool puts its first form on the "Usage:" line or below it.
tool="$1"
shift
"$tool" "$@" | awk -v name="$(basename "$tool")" '
    !done && /^Usage:/ {
        inUsage = 1
        sub(/^Usage: */, "")
        if ($0 == "")
            next
        print "Usage: " $0
        forms = 1
        next
    }
    inUsage && $1 == name {
        sub(/^[ \t]+/, "")
        print (forms++ == 0 ? "Usage: " : "  or: ") $0
        next
    }
    {
        if (inUsage)
            done = 1
        inUsage = 0
        print
    }'
