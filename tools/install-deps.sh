#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sonorift need,
# skipping those already present. Run as root or with sudo available.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format-14
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    qt6-translations-l10n libgl-dev libcurl4-openssl-dev libssl-dev libmicrohttpd-dev
    ffmpeg yt-dlp openssl
    desktop-file-utils appstream dpkg-dev file x11-utils hicolor-icon-theme
    xvfb xauth fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
    openbox wmctrl xdotool
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
