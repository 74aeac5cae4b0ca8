#!/usr/bin/env bash
# Inside run.sh's X server and D-Bus session: starts the accessibility bus and its registry,
# then runs the script with Debian's Python, which has pyatspi.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$1"
shift

export NO_AT_BRIDGE=0
export XDG_RUNTIME_DIR="$(mktemp -d)"
/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
launcher=$!
cleanup() {
    kill "$launcher" 2>/dev/null || true
    rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

python=/usr/bin/python3
if ! "$python" -c 'import pyatspi, Xlib' 2>/dev/null; then
    echo "missing python3-pyatspi or python3-xlib: run scripts/install-deps.sh" >&2
    exit 1
fi
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" "$python" "$here/$script" "$@"
