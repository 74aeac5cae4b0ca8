#!/usr/bin/env bash
# Runs one end-to-end script against the real program:
#   run.sh SCRIPT QUILLET QUILLET_DB
# on its own X server, in a private D-Bus session with the accessibility bus, so that tests
# running side by side never meet. The server picks a free display itself (-displayfd): two
# runs starting at the same moment, here or in another checkout, cannot take the same one,
# as they can when each looks for a free number first (xvfb-run -a). -noreset: a server that
# resets when its last client leaves (the accessibility bus launcher, for one) refuses the
# program's connection meanwhile and forgets the bus address kept on its root window.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool: run scripts/install-deps.sh" >&2
        exit 1
    fi
done

number="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 300); do
    [ -s "$number" ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb failed to start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$number" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number")"
dbus-run-session -- bash "$here/session.sh" "$@"
