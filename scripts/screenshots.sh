#!/usr/bin/env bash
# Pictures of every form for the user guide: builds the tools, makes a demo database, runs the
# screenshot tool on its own X server and writes docs/guide/*.png. Run it again whenever a form
# changes, so the guide shows the program as it is.
#   PRESET=release bash scripts/screenshots.sh      (default preset: debug)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-debug}"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target quillet-db quillet-screenshots
build="build/$preset"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A fixed seed: the same demo rows every time, so the pictures change only with the forms.
"$build/tools/quillet-db" demo "$work/tolvane.dll" --seed 7 >/dev/null
mkdir -p docs/guide
# Nothing answers at the web address: the main window shows its own home page.
env -u QT_QPA_PLATFORM HOME="$work" LANG=C.UTF-8 QUILLET_WEB_BASE=http://127.0.0.1:9 \
    xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" \
    "$build/tools/quillet-screenshots" "$work/tolvane.dll" docs/guide
# The first reminder page as a picture; the PDF itself is not kept.
pdftoppm -png -r 70 -f 1 -l 1 -singlefile docs/guide/reminders.pdf docs/guide/reminder
rm -f docs/guide/reminders.pdf
