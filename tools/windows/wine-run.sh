#!/usr/bin/env bash
# Runs a Windows program under Wine in the private prefix of a Windows test run
# (SONORIFT_WINEPREFIX), with Qt's DLLs and the MinGW runtime on its search path.
#   tools/windows/wine-run.sh program.exe [arguments...]
# SONORIFT_WINEDEBUG, when set, becomes WINEDEBUG (e.g. +module to see what hangs at exit).
set -euo pipefail
: "${SONORIFT_WINEPREFIX:?set SONORIFT_WINEPREFIX to the private Wine prefix}"
: "${SONORIFT_WINDOWS_QT:?set SONORIFT_WINDOWS_QT to the MinGW Qt prefix}"
export WINEPREFIX=$SONORIFT_WINEPREFIX WINEDEBUG=${SONORIFT_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="Z:${SONORIFT_WINDOWS_QT//\//\\}\\bin;Z:${gcc_dir//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
# Wine hands QT_* variables on only under a WINE prefix; without stderr logging QTest
# writes to the debugger channel and nothing reaches the terminal.
export WINEQT_FORCE_STDERR_LOGGING=1
export WINEQT_QPA_PLATFORM=${WINEQT_QPA_PLATFORM:-${QT_QPA_PLATFORM:-offscreen}}
export SONORIFT_TEST_PRIVATE_PROFILE=1
exec /usr/lib/wine/wine64 "$@"
