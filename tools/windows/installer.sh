#!/usr/bin/env bash
# `make windows-installer`: the Windows setup file <build>/Sonorift-<version>-setup.exe, an
# NSIS installer for one user (no administrator rights; tools/windows/installer.nsi) made
# from the runnable folder <build>/Sonorift that tools/windows/build.sh lays out first.
# Prints the setup file's path on its last line.
#   tools/windows/installer.sh [build dir] [jobs] [extra cmake arguments...]
# SONORIFT_YTDLP_EXE=/path/yt-dlp.exe ships that yt-dlp.exe in bin\; without it, none is
# shipped and the program's updater fetches one at first start. A setup without
# bin\ffmpeg.exe is refused unless SONORIFT_ALLOW_NO_FFMPEG=1 (for development only).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
jobs=${2:-$(nproc)}
shift $(( $# > 2 ? 2 : $# ))
defines=()
ytdlp_size=0
if [ -n "${SONORIFT_YTDLP_EXE:-}" ]; then
    ytdlp=$(realpath -m "$SONORIFT_YTDLP_EXE")
    # The Linux yt-dlp is a Python zip file; only a Windows program runs there.
    if [ ! -f "$ytdlp" ] || [ "$(head -c 2 "$ytdlp")" != MZ ]; then
        echo "SONORIFT_YTDLP_EXE is not a Windows program: $SONORIFT_YTDLP_EXE" >&2
        exit 1
    fi
    defines+=("-DYTDLP=$ytdlp")
    ytdlp_size=$(stat -c %s "$ytdlp")
fi
cd "$root"

tools/windows/build.sh "$build" "$jobs" "$@" >&2
build=$(cd "$build" && pwd)
app=$build/Sonorift

version=$(sed -n 's/^project(Sonorift VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
# The setup's version resource takes four numbers; the project has three.
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    { echo "No x.y.z version in CMakeLists.txt's project() line: '$version'" >&2; exit 1; }

if [ ! -f "$app/bin/ffmpeg.exe" ]; then
    if [ "${SONORIFT_ALLOW_NO_FFMPEG:-}" != 1 ]; then
        echo "Missing $app/bin/ffmpeg.exe: the program cannot convert without it." >&2
        echo "(SONORIFT_ALLOW_NO_FFMPEG=1 makes a setup without it, for development only.)" >&2
        exit 1
    fi
    echo "Warning: this setup has no bin/ffmpeg.exe (SONORIFT_ALLOW_NO_FFMPEG=1)." >&2
fi

# The lists of what the setup installs and the uninstaller removes again, from the folder
# itself, so nothing build.sh adds is forgotten and nothing else is deleted.
work=$build/installer
rm -rf "$work"
mkdir -p "$work"
icon=$root/resources/image/logo.ico
bytes=$(( $(stat -c %s "$icon") + ytdlp_size ))
# In C order a folder comes before what it holds, so the reversed list empties it first.
while IFS= read -r -d '' dir; do
    echo "CreateDirectory \"\$INSTDIR\\${dir//\//\\}\""
done < <(find "$app" -mindepth 1 -type d -printf '%P\0' | LC_ALL=C sort -z) >"$work/files.nsh"
: >"$work/unfiles.nsh"
while IFS= read -r -d '' file; do
    # Quotes and $ would need NSIS escapes; the folder never has such names.
    if [[ $file == *[\"\$\`\\]* ]]; then
        echo "Unexpected character in a file name: $file" >&2
        exit 1
    fi
    dir=$(dirname "$file")
    target=\$INSTDIR
    [ "$dir" = . ] || target+=\\${dir//\//\\}
    printf 'SetOutPath "%s"\nFile "%s"\n' "$target" "$app/$file" >>"$work/files.nsh"
    printf 'Delete "%s"\n' "\$INSTDIR\\${file//\//\\}" >>"$work/unfiles.nsh"
    bytes=$(( bytes + $(stat -c %s "$app/$file") ))
done < <(find "$app" -mindepth 1 -type f -printf '%P\0' | LC_ALL=C sort -z)
while IFS= read -r -d '' dir; do
    echo "RMDir \"\$INSTDIR\\${dir//\//\\}\""
done < <(find "$app" -mindepth 1 -type d -printf '%P\0' | LC_ALL=C sort -rz) >>"$work/unfiles.nsh"

setup=$build/Sonorift-$version-setup.exe
rm -f "$setup"
# -WX: a warning (an unused string, a missing language text) fails the build like -Werror.
makensis -V2 -WX -DVERSION="$version" -DOUTFILE="$setup" -DICON="$icon" \
    -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
    -DSIZE_KB=$(( (bytes + 1023) / 1024 )) "${defines[@]}" tools/windows/installer.nsi >&2
echo "$setup"
