#!/usr/bin/env bash
# Installs the build into a scratch staging folder (DESTDIR) under a system-like prefix and
# checks what lands there: exactly the two programs, the menu entry and the icon; the entry
# valid and pointing at the installed program; the installed database tool working.
#   check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix=/usr/local
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

root="$stage$prefix"
expected="bin/quillet
bin/quillet-db
share/applications/quillet.desktop
share/icons/hicolor/scalable/apps/quillet.svg"
actual="$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "installed files differ from the expected:
$actual"
find "$stage" -type f | grep -v "^$root/" && fail "files outside the prefix"

for program in quillet quillet-db; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
done

entry="$root/share/applications/quillet.desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
else
    fail "desktop-file-validate missing: run scripts/install-deps.sh"
fi
grep -qx "Exec=$prefix/bin/quillet" "$entry" || fail "the entry does not start $prefix/bin/quillet"
grep -qx "Icon=quillet" "$entry" || fail "the entry does not name the icon"

python3 - "$root/share/icons/hicolor/scalable/apps/quillet.svg" <<'PY' || fail "the icon is no SVG"
import sys, xml.etree.ElementTree as tree
svg = tree.parse(sys.argv[1]).getroot()
assert svg.tag == "{http://www.w3.org/2000/svg}svg", svg.tag
assert svg.get("viewBox"), "no viewBox"
PY

# The installed tool runs on its own, away from the build tree.
"$root/bin/quillet-db" init "$stage/tolvane.dll" >/dev/null
"$root/bin/quillet-db" check "$stage/tolvane.dll" >/dev/null || fail "the installed tool's database fails its check"
echo "installed: $(echo "$expected" | tr '\n' ' ')"
