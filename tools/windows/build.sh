#!/usr/bin/env bash
# `make windows`: Sonorift for 64-bit Windows, cross-built on Debian. Builds Qt for MinGW once
# (tools/windows/build-qt.sh, cached outside the clone), then the program (Release, -Werror)
# in <build>, and lays out a runnable folder in <build>/Sonorift: the program, its Qt and
# MinGW DLLs, the plug-ins it loads, Qt's own catalogues and the tool folder bin\ with the
# program's static ffmpeg.exe (tools/windows/build-ffmpeg.sh, built once and cached).
#   tools/windows/build.sh [build dir] [jobs] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
jobs=${2:-$(nproc)}
shift $(( $# > 2 ? 2 : $# ))
cd "$root"

qt=$(tools/windows/configure.sh "$build" "$jobs" "$@" | tail -n1)
cmake --build "$build" -j "$jobs" --target sonorift

app=$build/Sonorift
rm -rf "$app"
mkdir -p "$app/bin" "$app/translations"
cp "$build/app/sonorift.exe" "$app/"
cp "$(tools/windows/build-ffmpeg.sh "$jobs" | tail -n1)" "$app/bin/ffmpeg.exe"
for module in Core Gui Widgets Network Concurrent; do
    cp "$qt/bin/Qt6$module.dll" "$app/"
done
for plugin in platforms/qwindows platforms/qoffscreen imageformats/qico imageformats/qjpeg \
              styles/qwindowsvistastyle tls/qschannelbackend; do
    mkdir -p "$app/plugins/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin.dll" "$app/plugins/$(dirname "$plugin")/"
done
# Qt looks for plug-ins beside the program unless told otherwise.
printf '[Paths]\nPlugins = plugins\nTranslations = translations\n' >"$app/qt.conf"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" "$app/"
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$app/"
cp /usr/share/qt6/translations/qtbase_*.qm "$app/translations/" 2>/dev/null || true
echo "Sonorift for Windows: $app"
