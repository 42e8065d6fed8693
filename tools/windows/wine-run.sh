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
status=0
"$(dirname "$0")/wine.sh" "$@" || status=$?
# Wine now and then leaves a console host (conhost.exe) that it started for a child running
# after the program has ended, with our output still open: ctest, reading it, would wait
# until its time-out. Tests run one at a time in a prefix, so a console host of this prefix
# that still holds our output is left over from this run.
output=$(readlink "/proc/$$/fd/1" 2>/dev/null || true)
if [[ $output == pipe:* ]]; then
    for pid in $(pgrep -f 'conhost\.exe' || true); do
        [ "$pid" = "$$" ] && continue
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" ||
            continue
        for fd in "/proc/$pid/fd/"*; do
            if [ "$(readlink "$fd" 2>/dev/null)" = "$output" ]; then
                kill -9 "$pid" 2>/dev/null || true
                break
            fi
        done
    done
fi
exit "$status"
