#!/usr/bin/env bash
# Runs one end-to-end script against the real program:
#   run.sh SCRIPT QUILLET QUILLET_DB
# on its own X server (xvfb-run -a picks a free display), in a private D-Bus session with the
# accessibility bus, so that tests running side by side never meet.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool: run scripts/install-deps.sh" >&2
        exit 1
    fi
done
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    dbus-run-session -- bash "$here/session.sh" "$@"
