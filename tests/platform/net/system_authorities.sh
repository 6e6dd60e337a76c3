#!/bin/sh
# Runs a test with /etc/ssl/certs, where Qt reads the system's authorities, replaced by a copy of
# it in a mount namespace of the test's own: the test may add an authority there and the
# machine's stay as they are. Without root the test runs as it is and skips itself.
set -eu
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null 2>&1; then
    exec "$@"
fi
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -a /etc/ssl/certs/. "$copy/"
QV_SYSTEM_AUTHORITIES=/etc/ssl/certs unshare --mount --propagation private \
    sh -c 'mount --bind "$0" /etc/ssl/certs && exec "$@"' "$copy" "$@"
