#!/usr/bin/env bash
# The screenshot tool built for Windows and run under Wine on Xvfb: the same pictures as
# tools/screenshot.sh, of the Windows build, in <build>/screenshots.
#   tools/windows/screenshot.sh [build dir] [language codes...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
shift || true
cd "$root"
[ -d "$build/Sonorift" ] || tools/windows/build.sh "$build"
qt=$(tools/windows/build-qt.sh | tail -n1)
cmake --build "$build" --target sonorift-screenshots >/dev/null
cp "$build/tools/sonorift-screenshots.exe" "$build/Sonorift/"
out=$root/$build/screenshots
mkdir -p "$out"
export SONORIFT_WINEPREFIX=$root/$build/wineprefix SONORIFT_WINDOWS_QT=$qt
export WINEPREFIX=$SONORIFT_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    tools/windows/wine.sh wineboot --init >/dev/null 2>&1
    tools/windows/wine.sh winecfg -v win10 >/dev/null 2>&1
fi
# Wine's own DirectWrite stops painting at the colour-emoji labels; FreeType draws them.
export WINEQT_QPA_PLATFORM=windows:fontengine=freetype
languages=("$@")
[ ${#languages[@]} -eq 0 ] && languages=("")
for code in "${languages[@]}"; do
    xvfb-run -a -s "-screen 0 1400x1000x24 -dpi 96" \
        tools/windows/wine-run.sh "$build/Sonorift/sonorift-screenshots.exe" \
        "Z:${out//\//\\}" $code
done
/usr/lib/wine/wineserver -k 2>/dev/null || true
ls "$out"
