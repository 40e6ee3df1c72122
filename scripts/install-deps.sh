#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips apt when all are present.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools cmake ninja-build
    wine wine64 xvfb xdotool x11-utils imagemagick
    googletest nlohmann-json3-dev
    osslsigncode openssl wixl nsis
    python3 python3-fonttools fonts-open-sans fontconfig bc
    fonts-noto-core fonts-noto-cjk
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
