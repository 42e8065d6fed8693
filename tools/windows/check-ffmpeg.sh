#!/usr/bin/env bash
# Checks the Windows ffmpeg.exe under Wine with real files: tones in the containers yt-dlp
# downloads and keeps (m4a/AAC, webm/Opus, ogg/Vorbis, ogg/Opus, MP3; an m4a and an ogg that
# carry a picture of their own) and a JPEG and a PNG cover, made with the host's ffmpeg;
# ffmpeg.exe converts them with the arguments the program gives it for each of the five
# formats, and after yt-dlp's own fix-up call, and the host's ffprobe reads back codec, rate,
# channels, decoded length and level, tags and the attached picture (ours, never the
# source's). Prints each check; exits non-zero when any file is wrong.
#   tools/windows/check-ffmpeg.sh [ffmpeg.exe]   (default: build or take the cached one)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-$("$here/build-ffmpeg.sh" "$(nproc)" | tail -n1)}
[ -f "$exe" ] || { echo "no $exe" >&2; exit 1; }
exe=$(realpath "$exe")
for tool in ffmpeg ffprobe /usr/lib/wine/wine64; do
    command -v "$tool" >/dev/null || { echo "check-ffmpeg: $tool is missing" >&2; exit 1; }
done
# Wine reads the command line in the locale's encoding: UTF-8 for the CJK tags and names.
export LC_ALL=C.UTF-8
work=$(mktemp -d /tmp/sonorift-ffmpeg-check.XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix goes only after wineserver has written it out and ended.
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$here/wine.sh" wineboot -i >/dev/null 2>&1
# Windows paths as Qt hands them over: drive letter and forward slashes.
win() { printf 'Z:%s' "$1"; }
windows_ffmpeg() { "$here/wine.sh" "$exe" -hide_banner -nostdin -loglevel error "$@"; }

cd "$work"
mkdir -p in out
tone=(-f lavfi -i "sine=frequency=440:duration=5" -ac 2)
host() { ffmpeg -hide_banner -loglevel error -y "$@"; }
host "${tone[@]}" -c:a aac -b:a 128k in/tone.m4a
host "${tone[@]}" -c:a libopus -b:a 96k in/tone.webm
host "${tone[@]}" -c:a libvorbis in/tone.ogg
host "${tone[@]}" -ar 48000 -c:a libopus in/tone.opus
host "${tone[@]}" -c:a libmp3lame -b:a 192k in/tone.mp3
host -f lavfi -i "testsrc=size=96x96" -frames:v 1 in/cover.jpg
host -f lavfi -i "testsrc=size=80x80" -frames:v 1 in/cover.png
# Downloads with a picture of their own (40 wide, unlike any cover given): an m4a's cover
# atom, and an ogg's METADATA_BLOCK_PICTURE comment, the way Vorbis carries one.
host -f lavfi -i "testsrc=size=40x40" -frames:v 1 in/own.jpg
host "${tone[@]}" -i in/own.jpg -map 0:a -map 1:v -c:a aac -b:a 128k -c:v mjpeg \
    -disposition:v attached_pic -metadata "title=Their Title" in/own-picture.m4a
block=$(python3 -c 'import base64, struct, sys
d = open(sys.argv[1], "rb").read(); m = b"image/jpeg"
print(base64.b64encode(struct.pack(">II", 3, len(m)) + m + struct.pack(">IIIIII", 0, 40, 40, 24, 0, len(d)) + d).decode())' in/own.jpg)
host "${tone[@]}" -c:a libvorbis -metadata "METADATA_BLOCK_PICTURE=$block" \
    -metadata "title=Their Title" in/own-picture.ogg
# The program always names its cover file .jpg, whatever the server sent.
cp in/cover.png in/cover-png.jpg

# Tags with characters the Windows command line must carry intact.
title="Nocturne — 夜想曲 «Ø»"
artist="Ærøskøbing 楽団"
album="Album: ünïcode ½"
date=2024 genre="Jazz" track=3 total=12

# The argument list TranscodeWorker::buildArguments produces; keep the two in step.
program_arguments() { # input cover format quality output
    local input=$1 cover=$2 format=$3 quality=$4 output=$5 codec bitrate
    case $format in
        mp3) codec=libmp3lame ;; flac) codec=flac ;; aac | m4a) codec=aac ;; wav) codec=pcm_s16le ;;
    esac
    case $quality in 2) bitrate=256k ;; 4) bitrate=192k ;; 6) bitrate=128k ;; *) bitrate=320k ;; esac
    case $format in mp3 | m4a | flac) ;; *) cover= ;; esac
    args=(-y -i "$input")
    [ -n "$cover" ] && args+=(-i "$cover")
    args+=(-map 0:a:0)
    [ -n "$cover" ] && args+=(-map 1:v:0)
    args+=(-map_metadata -1 -c:a "$codec")
    case $format in flac | wav) ;; *) args+=(-b:a "$bitrate") ;; esac
    args+=(-ar 44100 -ac 2)
    if [ -n "$cover" ]; then
        args+=(-c:v mjpeg)
        if [ "$format" = mp3 ]; then
            args+=(-id3v2_version 3 -metadata:s:v "title=Album cover"
                   -metadata:s:v "comment=Cover (front)")
        else
            args+=(-disposition:v:0 attached_pic)
        fi
    fi
    [ "$format" = aac ] && args+=(-write_id3v2 1)
    args+=(-metadata "title=$title" -metadata "artist=$artist")
    [ "$format" != wav ] && args+=(-metadata "album_artist=$artist")
    args+=(-metadata "album=$album" -metadata "date=$date")
    [ "$format" != wav ] && args+=(-metadata "year=$date")
    args+=(-metadata "genre=$genre")
    [ "$format" != wav ] && args+=(-metadata "track=$track/$total")
    args+=(-metadata "encoded_by=Sonorift" -metadata "comment=Downloaded by Sonorift" "$output")
}

failures=0 checked=0
fail() { echo "  FAIL: $*"; failures=$((failures + 1)); }
# ffprobe's flat output, keys in lower case (Vorbis comments keep the writer's case).
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" |
          sed -E 's/^([^=]*)=/\L\1=/'; }
field() { grep -m1 -F "$1=" <<<"$2" | sed -E 's/^[^=]*="?//; s/"$//' || true; }

verify() { # file format cover-width (empty: no cover expected)
    local file=$1 format=$2 cover=$3 info codec container tags want key value bytes volume
    local before=$failures
    checked=$((checked + 1))
    if [ ! -s "$file" ]; then fail "$file was not written"; return; fi
    info=$(probe "$file") || { fail "ffprobe cannot read $file"; return; }
    case $format in
        mp3) codec=mp3 container=mp3 ;; flac) codec=flac container=flac ;;
        aac) codec=aac container=aac ;; m4a) codec=aac container=mov ;;
        wav) codec=pcm_s16le container=wav ;;
    esac
    [ "$(field streams.stream.0.codec_name "$info")" = "$codec" ] || fail "$file: audio codec is not $codec"
    [[ "$(field format.format_name "$info")" == $container* ]] || fail "$file: container is not $container"
    [ "$(field streams.stream.0.sample_rate "$info")" = 44100 ] || fail "$file: not 44100 Hz"
    [ "$(field streams.stream.0.channels "$info")" = 2 ] || fail "$file: not stereo"
    # Decoded to the end, not the header's estimate (ADTS has none): 5 s of the tone, not silence.
    bytes=$(ffmpeg -nostdin -hide_banner -i "$file" -map 0:a -af volumedetect -ac 2 -ar 44100 \
                -f s16le - 2>"$work/decode.log" | wc -c)
    awk -v s="$((bytes / 4))" 'BEGIN { exit !(s > 4.9 * 44100 && s < 5.2 * 44100) }' ||
        fail "$file: decodes to $((bytes / 4)) samples, not 5 s"
    volume=$(sed -n 's/.*mean_volume: \(-\?[0-9.]*\) dB.*/\1/p' "$work/decode.log")
    awk -v v="${volume:--999}" 'BEGIN { exit !(v > -30) }' || fail "$file: mean volume ${volume:-?} dB, not the tone"
    want=("title=$title" "artist=$artist" "album=$album" "date=$date" "genre=$genre"
          "comment=Downloaded by Sonorift")
    [ "$format" = wav ] || want+=("album_artist=$artist" "track=$track/$total")
    for pair in "${want[@]}"; do
        key=${pair%%=*} value=${pair#*=}
        tags=$(grep -E "^format\.tags\.$key=" <<<"$info" | sed -E 's/^[^=]*="?//; s/"$//' || true)
        [ "$tags" = "$value" ] || fail "$file: tag $key is '$tags', not '$value'"
    done
    if [ -n "$cover" ]; then
        [ "$(field streams.stream.1.codec_name "$info")" = mjpeg ] || fail "$file: no MJPEG cover stream"
        [ "$(field streams.stream.1.disposition.attached_pic "$info")" = 1 ] ||
            fail "$file: the cover is not an attached picture"
        [ "$(field streams.stream.1.width "$info")" = "$cover" ] || fail "$file: the cover is not $cover pixels wide"
        if [ "$format" = mp3 ]; then
            [ "$(field streams.stream.1.tags.title "$info")" = "Album cover" ] ||
                fail "$file: the ID3 picture's title is not 'Album cover'"
            [ "$(field streams.stream.1.tags.comment "$info")" = "Cover (front)" ] ||
                fail "$file: the ID3 picture's comment is not 'Cover (front)'"
        fi
    else
        grep -q '^streams\.stream\.1\.' <<<"$info" && fail "$file: an unexpected second stream"
    fi
    local picture="no picture"
    [ -n "$cover" ] && picture="cover $(field streams.stream.1.width "$info")x$(field streams.stream.1.height "$info") attached"
    [ "$failures" -eq "$before" ] &&
        echo "  ok: $codec in $container, 44100 Hz stereo, $((bytes / 4)) samples at $volume dB, ${#want[@]} tags, $picture"
    return 0
}

convert() { # label input cover format quality
    local label=$1 input=$2 cover=$3 format=$4 quality=$5 output width=
    output=$work/out/"$label 曲_temp.$format"
    program_arguments "$(win "$input")" "${cover:+$(win "$cover")}" "$format" "$quality" "$(win "$output")"
    # The embedded picture keeps the size of the one given.
    case $format in mp3 | m4a | flac) [ -n "$cover" ] && width=$(ffprobe -v error -show_entries stream=width -of csv=p=0 "$cover") ;; esac
    echo "$label → $format (quality $quality${cover:+, cover $(basename "$cover")})"
    local status=0
    windows_ffmpeg "${args[@]}" || status=$?
    if [ "$status" -ne 0 ]; then
        checked=$((checked + 1))
        fail "ffmpeg.exe exited with $status for $label → $format"
        return
    fi
    verify "$output" "$format" "$width"
}

formats=(mp3 flac aac m4a wav)
qualities=(0 0 2 4 0)
covers=("$work/in/cover.jpg" "$work/in/cover-png.jpg" "$work/in/cover.png" "")
# The program's transcode straight from each kind of download, covers taking turns: the
# only conversion, as yt-dlp keeps the stream it downloads.
n=0
for input in tone.m4a tone.webm tone.ogg tone.opus tone.mp3 own-picture.m4a own-picture.ogg; do
    for i in "${!formats[@]}"; do
        convert "${input/./-}" "$work/in/$input" "${covers[n % ${#covers[@]}]}" \
            "${formats[i]}" "${qualities[i]}"
        n=$((n + 1))
    done
done
# Without a cover the file holds no picture at all, not the download's own.
for input in own-picture.m4a own-picture.ogg; do
    for format in mp3 flac m4a; do
        convert "${input/./-} bare" "$work/in/$input" "" "$format" 0
    done
done
# yt-dlp's fix-up of a DASH m4a download, then the program's m4a with a cover.
echo "yt-dlp step: tone.m4a → fixed.m4a (fix-up, stream copy)"
windows_ffmpeg -y -i "file:$(win "$work/in/tone.m4a")" -map 0 -dn -ignore_unknown -c copy -f mp4 \
    "file:$(win "$work/in/fixed.m4a")" || fail "yt-dlp's m4a fix-up failed"
convert fixed "$work/in/fixed.m4a" "$work/in/cover-png.jpg" m4a 0

echo "check-ffmpeg: $checked files checked, $failures failures ($exe)"
[ "$failures" -eq 0 ]
