#!/usr/bin/env bash
# `make test-windows`: the test programs built for Windows and run by ctest under Wine, in a
# private Wine prefix made for the run (its registry and AppData are the tests' own).
#   tools/windows/test.sh [build dir] [jobs] [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows-tests}
jobs=${2:-$(nproc)}
shift $(( $# > 2 ? 2 : $# ))
cd "$root"

qt=$(tools/windows/configure.sh "$build" "$jobs" -DSONORIFT_BUILD_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/windows/wine-run.sh" | tail -n1)
cmake --build "$build" -j "$jobs"

export SONORIFT_WINEPREFIX=$root/$build/wineprefix SONORIFT_WINDOWS_QT=$qt
rm -rf "$SONORIFT_WINEPREFIX"
export WINEPREFIX=$SONORIFT_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tools/windows/wine.sh wineboot --init >/dev/null 2>&1
tools/windows/wine.sh winecfg -v win10 >/dev/null 2>&1 # a new prefix says Windows 7 otherwise
/usr/lib/wine/wineserver -w
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
# One at a time: the tests share the prefix's registry key and AppData folder.
# Xvfb gives Wine a display for the tests that need real windows.
xvfb-run -a -s "-screen 0 1400x1000x24" "$root/tools/ctest.sh" "$build" -j 1 "$@"
