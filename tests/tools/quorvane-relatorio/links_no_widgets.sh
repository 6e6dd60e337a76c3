#!/usr/bin/env bash
# Fails when the program loads Qt's Widgets library: the report command prints without windows,
# from cron or ssh, and its core must stay free of them.
set -euo pipefail
libs=$(ldd "$1")
if grep -q 'libQt6Widgets' <<<"$libs"; then
    echo "$1 loads libQt6Widgets:" >&2
    grep 'libQt6' <<<"$libs" >&2
    exit 1
fi
# An ldd that listed nothing would pass the check above without proving anything.
grep -q 'libQt6Gui' <<<"$libs" || { echo "ldd lists no Qt library for $1" >&2; exit 1; }
echo "$1 loads no libQt6Widgets"
