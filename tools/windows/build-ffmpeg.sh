#!/usr/bin/env bash
# Builds ffmpeg.exe for the Windows program's bin\ folder with MinGW-w64, from Debian's own
# ffmpeg and lame source packages: audio only, what the downloads and the five output formats
# need, one static program with no DLLs besides Windows' own. Built once per machine: the
# result lives in a cache outside the clone, keyed by both source versions, and a later run
# finds it and does nothing. Prints the path of ffmpeg.exe on its last line.
#   tools/windows/build-ffmpeg.sh [jobs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${1:-$(nproc)}
# The Debian versions (no epoch, no binNMU suffix): a security update rebuilds.
debian_version() {
    LC_ALL=C apt-cache policy "$1" | awk '/Candidate:/ { print $2 }' | sed 's/^[0-9]*://; s/+b[0-9]*$//'
}
ffmpeg_version=$(debian_version ffmpeg)
lame_version=$(debian_version lame)
for version in "$ffmpeg_version" "$lame_version"; do
    if [ -z "$version" ] || [ "$version" = "(none)" ]; then
        echo "apt knows no ffmpeg or lame source: is the Debian mirror configured?" >&2
        exit 1
    fi
done
cache=${SONORIFT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sonorift-windows}
prefix=$cache/ffmpeg-$ffmpeg_version-lame-$lame_version-mingw64
if [ -f "$prefix/.complete" ]; then
    echo "$prefix/ffmpeg.exe"
    exit 0
fi
# Two builds of the program at once share the cache: the second waits and takes the result.
mkdir -p "$cache"
exec 9>"$cache/ffmpeg.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix/ffmpeg.exe"
    exit 0
fi

"$here/install-deps.sh" >&2
"$here/enable-sources.sh" ffmpeg

work=$cache/ffmpeg-$ffmpeg_version-src
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"
apt-get source -qq ffmpeg lame >/dev/null
ffmpeg_source=$(basename "$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'ffmpeg-*' | head -n1)")
lame_source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'lame-*' | head -n1)
cross=x86_64-w64-mingw32
# Only ffmpeg links against lame: a private static install inside the work folder.
lame=$work/lame

(
    cd "$lame_source"
    # --disable-decoder: lame's own mpglib decoder; ffmpeg decodes MP3 itself.
    ./configure --host="$cross" --prefix="$lame" --enable-static --disable-shared \
        --disable-frontend --disable-decoder --disable-gtktest --disable-dependency-tracking \
        CC="$cross-gcc-posix" CFLAGS="-O2" >"$work/lame-configure.log" 2>&1 ||
        { tail -n 30 "$work/lame-configure.log"; exit 1; }
    { make -j "$jobs" && make install; } >"$work/lame-build.log" 2>&1 ||
        { tail -n 30 "$work/lame-build.log"; exit 1; }
)

switches=(
    --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix="$cross-"
    --cc="$cross-gcc-posix" --cxx="$cross-g++-posix"
    --pkg-config=false            # nothing of the host's .pc files may leak in
    --disable-autodetect          # no host library found by accident; all below is explicit
    --enable-w32threads           # the autodetected thread library is off with the above
    --enable-zlib                 # the PNG decoder and MP4 input; libz-mingw-w64-dev, static
    --enable-libmp3lame           # the MP3 encoder, from the lame build above
    --enable-static --disable-shared   # one program, no libav*.dll beside it
    # -static: libgcc and zlib linked in, no DLL. Relative paths, since ffmpeg -version
    # prints this line on the user's machine.
    --extra-cflags=-I../lame/include --extra-ldflags="-L../lame/lib -static"
    --disable-x86asm              # no nasm needed; audio work barely gains from it
    --disable-debug               # no -g: a quicker build; ffmpeg.exe is stripped anyway
    --disable-doc --disable-programs --enable-ffmpeg
    --disable-network --disable-avdevice --disable-postproc
    --disable-everything          # then only the parts the program and yt-dlp use:
    --enable-protocol=file,pipe
    # what yt-dlp hands over (m4a/mp4, webm/mka, ogg, MP3, ADTS, FLAC, WAV) and the cover
    # file (its name always ends in .jpg, its content may be PNG)
    --enable-demuxer=mov,matroska,ogg,mp3,aac,flac,wav,image2,image_jpeg_pipe,image_png_pipe
    --enable-decoder=aac,opus,vorbis,mp3,mp3float,flac,pcm_s16le,pcm_s24le,pcm_f32le,mjpeg,png
    --enable-parser=aac,mpegaudio,opus,vorbis,flac,mjpeg,png
    # the five formats; the cover is always re-encoded as MJPEG (-c:v mjpeg)
    --enable-encoder=libmp3lame,flac,aac,pcm_s16le,mjpeg
    # mp4: yt-dlp's fix-up of DASH m4a downloads (-c copy -f mp4)
    --enable-muxer=mp3,flac,adts,ipod,mp4,wav
    # aac_adtstoasc: yt-dlp's stream copies of ADTS into MP4; null: the default of every stream
    --enable-bsf=aac_adtstoasc,null
    # the graph ffmpeg builds for -ar/-ac and the picture's pixel format
    --enable-filter=abuffer,abuffersink,aformat,aresample,anull,atrim
    --enable-filter=buffer,buffersink,format,scale,null,trim
)
mkdir -p "$work/build"
cd "$work/build"
"../$ffmpeg_source/configure" "${switches[@]}" >"$work/ffmpeg-configure.log" 2>&1 ||
    { tail -n 30 "$work/ffmpeg-configure.log"; tail -n 30 ffbuild/config.log 2>/dev/null; exit 1; }
make -j "$jobs" >"$work/ffmpeg-build.log" 2>&1 || { tail -n 30 "$work/ffmpeg-build.log"; exit 1; }
mkdir -p "$prefix"
cp ffmpeg.exe "$prefix/ffmpeg.exe"
# Windows' own DLLs only: the check fails the build if a MinGW runtime DLL crept in.
imports=$("$cross-objdump" -p "$prefix/ffmpeg.exe" | awk '/DLL Name:/ { print $3 }')
foreign=$(echo "$imports" | grep -viE '^(kernel32|user32|advapi32|msvcrt|ws2_32|shell32|ole32|bcrypt|psapi|shlwapi|api-ms-win-.*)\.dll$' || true)
[ -z "$foreign" ] || { echo "ffmpeg.exe needs DLLs Windows lacks: $foreign" >&2; exit 1; }
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "$prefix/ffmpeg.exe"
