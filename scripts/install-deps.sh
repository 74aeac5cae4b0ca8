#!/usr/bin/env bash
# Installs the Debian 12 packages Quillet builds, runs and tests with; only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-webengine-dev qt6-webengine-dev-tools
    libgl-dev libsqlcipher-dev sqlcipher
    fonts-noto-cjk fonts-dejavu-core xvfb xauth x11-utils imagemagick python3
    dbus-bin at-spi2-core python3-pyatspi python3-xlib desktop-file-utils
    time valgrind
    libpq-dev postgresql-15
    libzint-dev mdbtools-dev mdbtools poppler-utils zbar-tools
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
