#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source package, once per
# machine: the result lives in a cache outside the clone, keyed by Qt's version, and a later
# run finds it and does nothing. Prints the prefix on its last line.
#   tools/windows/build-qt.sh [jobs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${1:-$(nproc)}
version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')
cache=${SONORIFT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sonorift-windows}
prefix=$cache/qt-$version-mingw64
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

"$here/enable-sources.sh" qt6-base

work=$cache/qt-$version-src
rm -rf "$work" "$prefix"
mkdir -p "$work"
(cd "$work" && apt-get source -qq qt6-base >/dev/null)
source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
build=$work/build
mkdir -p "$build"
cd "$build"

switches=(
    -prefix "$prefix" -release -shared -opensource -confirm-license
    -xplatform win32-g++          # the MinGW mkspec; the compilers come from the toolchain
    -qt-host-path /usr            # moc, rcc, uic and the rest from Debian's host Qt
    -nomake examples -nomake tests
    # Windows has none of these: Qt's bundled copies (kept in Debian's tarball)
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-doubleconversion
    -qt-freetype                  # the offscreen plug-in, and painting under Wine, need it
    -no-zstd -no-icu -no-dbus -no-fontconfig -no-opengl
    -no-openssl -schannel         # TLS through Windows itself
    -no-feature-tabletevent       # Debian's tarball has no wintab.h
    -no-feature-direct2d
    -no-feature-directwrite3      # with direct2d off, qwindows.dll fails to link otherwise
    -no-feature-sql -no-feature-printsupport -no-feature-vulkan -no-feature-androiddeployqt
)
"$source/configure" "${switches[@]}" -- \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
    { tail -n 30 "$work/configure.log"; exit 1; }
cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; exit 1; }
cmake --install . >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; exit 1; }
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
