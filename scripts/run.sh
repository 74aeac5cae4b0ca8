#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo database beside the program when there is none,
# and starts Quillet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
# Only the program and the database tool: the tests and benchmarks are built by their own scripts.
cmake --build --preset release --target quillet quillet-db
bin=build/release/app
if [ ! -e "$bin/tolvane.dll" ]; then
    build/release/tools/quillet-db demo "$bin/tolvane.dll"
fi
exec "$bin/quillet" "$@"
