#!/usr/bin/env bash
# The Debian packages the Windows build needs beside tools/install-deps.sh: the MinGW-w64
# cross compiler, Wine to run and test the result, dpkg-dev for `apt-get source`, zlib for
# MinGW (ffmpeg.exe links it statically), NSIS for the setup file, and xdotool, xclip and jq
# to drive the installed program's window and read the answers in tools/windows/e2e.sh.
set -euo pipefail
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine64 dpkg-dev xz-utils nsis xdotool xclip jq libz-mingw-w64-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
