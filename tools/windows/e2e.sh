#!/usr/bin/env bash
# A whole batch by the installed Windows program under Wine: installs the setup file with /S
# into a fresh private Wine prefix, starts the installed sonorift.exe on Xvfb against local
# stand-ins (token, catalogue, cover, update check and audio; tools/windows/e2e-server.py),
# with the tool stand-in as the per-user yt-dlp.exe, which fetches each track's audio from
# the audio server, and the installed bin\ffmpeg.exe converting. The window is driven with
# xdotool: the album link typed in, Start Download, MP3 in the format dialog. Then ffprobe
# checks the files in the Windows user's Music folder (names, format, tags, cover, length),
# the program is closed, uninstalled with /S, and what is left is checked.
#   tools/windows/e2e.sh <Sonorift-<version>-setup.exe> [Windows test build dir] [jobs]
# The test build dir (default build-windows-tests, as `make test-windows`) gives the tool
# stand-in, built there when missing. SONORIFT_E2E_KEEP=1 keeps the run's folder;
# SONORIFT_E2E_STRICT_EXIT=1 fails a program that outlives its closed window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(realpath "${1:?usage: tools/windows/e2e.sh <setup.exe> [test build dir] [jobs]}")
tests_build=${2:-build-windows-tests}
jobs=${3:-$(nproc)}
cd "$root"

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local end=$(( SECONDS + seconds ))
    until "$@"; do
        (( SECONDS < end )) || return 1
        sleep 0.5
    done
}

step "Tool stand-in for yt-dlp.exe ($tests_build)"
tools/windows/install-deps.sh
qt=$(tools/windows/configure.sh "$tests_build" "$jobs" -DSONORIFT_BUILD_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/windows/wine-run.sh" | tail -n1)
cmake --build "$tests_build" -j "$jobs" --target toolstandin >/dev/null
standin=$root/$tests_build/tests/toolstandin.exe
[ -f "$standin" ] || fail "no $standin"

work=$(mktemp -d "${TMPDIR:-/tmp}/sonorift-e2e-XXXXXX")
server_pid='' xvfb_pid='' app_pid=''
cleanup() {
    local code=$?
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    if [ "$code" -ne 0 ] || [ "${SONORIFT_E2E_KEEP:-}" = 1 ]; then
        echo "The run's folder (program log app.log, requests.log): $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# A home of the run's own: Wine links the prefix's Music folder to the home's ~/Music (to
# the home itself when there is none), and its menu entries into ~/.local; nothing of the
# run may land in a real user's.
export HOME=$work/home
mkdir -p "$HOME/Music"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_MUSIC_DIR
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$root/tools/windows/wine.sh

# Before Wine starts at all: a Wine desktop started without a display stays without one, and
# the program's window could not be made.
step "Xvfb"
# A free display of its own: Xvfb names it on the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 20 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(tr -dc 0-9 <"$work/display")
echo "display $DISPLAY"

step "Fresh Wine prefix $WINEPREFIX"
$wine wineboot --init >/dev/null 2>&1
$wine winecfg -v win10 >/dev/null 2>&1 # a new prefix says Windows 7 otherwise
/usr/lib/wine/wineserver -w
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
install=$user_dir/AppData/Local/Programs/Sonorift
music=$user_dir/Music
[ -d "$user_dir" ] || fail "no Wine user folder $user_dir"

step "Installing $(basename "$setup") with /S"
start=$SECONDS
$wine "$setup" /S || fail "the setup ended with code $?"
/usr/lib/wine/wineserver -w
echo "installed in $(( SECONDS - start )) s into $install"
for file in sonorift.exe Uninstall.exe bin/ffmpeg.exe Qt6Core.dll plugins/platforms/qwindows.dll; do
    [ -f "$install/$file" ] || fail "the setup did not install $file"
done
du -sh "$install" | sed 's/^/install folder: /'
start_menu=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu
apps_entry='CurrentVersion\\\\Uninstall\\\\Sonorift'
grep -q "$apps_entry" "$WINEPREFIX/user.reg" || fail "no Apps & features entry"
find "$start_menu" -iname '*sonorift*.lnk' | grep -q . || fail "no Start-menu entry"
echo "Apps & features entry and Start-menu entry made"

step "Audio, cover and catalogue answer"
artist="The Lanterns"
titles=("Opening Lights" 'AC/DC: "Live" <1977>?*|' "夜に駆ける" "Café Déjà Vu")
# The names the program gives them, as on Linux: forbidden characters become "_".
names=("Opening Lights" "AC_DC_ _Live_ _1977____" "夜に駆ける" "Café Déjà Vu")
seconds=(3 4 5 6)
album="Night Drive: Live"
ffmpeg -v error -f lavfi -i "testsrc=size=400x400:rate=1" -frames:v 1 "$work/cover.jpg"
songs=() audio='{}'
for i in "${!titles[@]}"; do
    ffmpeg -v error -f lavfi -i "sine=frequency=$(( 330 + 110 * i )):duration=${seconds[$i]}" \
        -ac 2 -c:a aac -b:a 128k "$work/track$i.m4a"
    songs+=("$(jq -n --arg name "${titles[$i]}" --arg artist "$artist" \
        --argjson ms $(( seconds[i] * 1000 )) \
        '{id: "", type: "songs", attributes: {name: $name, artistName: $artist,
          durationInMillis: $ms}}')")
    # yt-dlp is asked "<artist> - <title>" (DownloadQueue::queryFor).
    audio=$(jq --arg q "ytsearch1:$artist - ${titles[$i]}" --arg f "track$i.m4a" \
        '. + {($q): $f}' <<<"$audio")
done
printf '%s\n' "${songs[@]}" | jq -s --arg album "$album" --arg artist "$artist" \
    '{data: [{id: "1977", type: "albums", attributes: {name: $album, artistName: $artist,
      artwork: {url: "{origin}/art/{w}x{h}.jpg"}}, relationships: {tracks: {data: .}}}]}' \
    >"$work/album.json"
echo "$audio" >"$work/audio.json"

step "Local servers"
key=e2e-signing-key
python3 tools/windows/e2e-server.py "$work" "$key" "$work/album.json" "$work/audio.json" \
    >"$work/server.log" 2>&1 &
server_pid=$!
wait_for 20 test -f "$work/port" || fail "the local server did not start"
origin=http://127.0.0.1:$(cat "$work/port")
echo "on $origin"

step "Stand-in yt-dlp.exe at the per-user tool path"
cp "$standin" "$install/bin/yt-dlp.exe"
winpath() { $wine winepath -w "$1" 2>/dev/null; }
export STANDIN_MODE=fetch STANDIN_AUDIO_URL=$origin/audio.m4a
STANDIN_LOG=$(winpath "$work/standin.log")
export STANDIN_LOG
# The stand-in is a Qt program too; it takes the installed program's DLLs. (The installed
# program itself finds its own beside it, before any on this path.)
WINEPATH=$(winpath "$install")
export WINEPATH

step "Starting the installed sonorift.exe"
export SONORIFT_API_ORIGIN=$origin SONORIFT_TOKEN_ENDPOINT_URL=$origin/api/apple_token.php
export SONORIFT_REQUEST_SIGNING_KEY=$key SONORIFT_UPDATE_CHECK_URL=$origin/api/ytdlp_check.php
# The program's own log on stderr instead of the debugger channel. Wine's own DirectWrite
# stops painting at the colour-emoji labels and can crash in the format dialog's; FreeType
# draws them (as in tools/windows/screenshot.sh).
export WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_QPA_PLATFORM=windows:fontengine=freetype
$wine "$install/sonorift.exe" >"$work/app.log" 2>&1 &
app_pid=$!
requested() { grep -q "\"path\": \"$1\".*\"status\": $2" "$work/requests.log" 2>/dev/null; }
window=''
find_window() {
    window=$(xdotool search --onlyvisible --name 'Apple Music Converter' 2>/dev/null | head -n1)
    [ -n "$window" ]
}
wait_for 120 find_window || fail "no program window within 120 s (app.log: $work/app.log)"
wait_for 60 requested /api/apple_token.php 200 || fail "the program got no catalogue token"
wait_for 60 requested /api/ytdlp_check.php 200 || fail "the program did not check for updates"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: ${WIDTH}x$HEIGHT at $X,$Y; token fetched, update check answered"

step "Driving the window"
link="https://music.apple.com/us/album/night-drive-live/1977"
# Form geometry (app/mainwindowform.cpp): a 40 px title bar, the 220 px side panel, the
# page's content at (72, 60); in it the link field at (0, 100) 650x180 and Start Download
# at (0, 375) 200x55.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
click $(( 220 + 72 + 325 )) $(( 40 + 60 + 100 + 90 ))
xdotool type --delay 30 "$link"
sleep 0.5
# What the field now holds, read back through the clipboard.
xdotool key ctrl+a ctrl+c
sleep 0.5
typed=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
echo "link field: ${typed:-(clipboard not readable)}"
[ -z "$typed" ] || [ "$typed" = "$link" ] || fail "the link field holds '$typed'"
click $(( 220 + 72 + 100 )) $(( 40 + 60 + 375 + 27 ))
dialog=''
find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Output Settings$' 2>/dev/null | head -n1); [ -n "$dialog" ]; }
wait_for 20 find_dialog || fail "no format dialog after Start Download"
echo "format dialog $dialog: MP3 (checked first), then Start"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
# The dialog opens on MP3; the space bar checks the focused first radio again, Return
# presses the default button.
xdotool key --window "$dialog" space
sleep 0.3
xdotool key --window "$dialog" Return
wait_for 30 requested /v1/catalog/us/albums/1977 200 || fail "the album link was not resolved"
echo "album resolved"

step "Waiting for ${#titles[@]} files in $music"
expected=()
for name in "${names[@]}"; do expected+=("$name.mp3"); done
listing() { (cd "$music" 2>/dev/null && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
arrived() { [ "$(listing)" = "$want" ]; }
start=$SECONDS
if ! wait_for 180 arrived; then
    echo "Music folder holds:"; listing | sed 's/^/  /'
    fail "the album's files did not arrive within 180 s"
fi
echo "all there after $(( SECONDS - start )) s"

step "Checking the files with ffprobe"
for i in "${!titles[@]}"; do
    file=$music/${expected[$i]}
    probe=$(ffprobe -v error -show_format -show_streams -of json "$file")
    tag() { jq -r --arg t "$1" '.format.tags | with_entries(.key |= ascii_downcase) | .[$t] // ""' <<<"$probe"; }
    [ "$(jq -r .format.format_name <<<"$probe")" = mp3 ] || fail "$file: not MP3"
    [ "$(jq -r '[.streams[] | select(.codec_type == "audio")][0].codec_name' <<<"$probe")" = mp3 ] ||
        fail "$file: the audio is not MP3"
    [ "$(tag title)" = "${titles[$i]}" ] || fail "$file: title '$(tag title)'"
    [ "$(tag artist)" = "$artist" ] || fail "$file: artist '$(tag artist)'"
    [ "$(tag album)" = "$album" ] || fail "$file: album '$(tag album)'"
    [ "$(tag album_artist)" = "$artist" ] || fail "$file: album artist '$(tag album_artist)'"
    # The catalogue gives no track numbers, so neither build writes one.
    [ -z "$(tag track)" ] || fail "$file: a track number '$(tag track)' from nowhere"
    cover=$(jq -r '[.streams[] | select(.codec_type == "video" and .disposition.attached_pic == 1)]
        | if length == 1 then "\(.[0].codec_name) \(.[0].width)x\(.[0].height)" else "none" end' <<<"$probe")
    [ "$cover" = "mjpeg 400x400" ] || fail "$file: cover $cover"
    duration=$(jq -r .format.duration <<<"$probe")
    awk -v d="$duration" -v s="${seconds[$i]}" 'BEGIN { exit !(d > s - 0.5 && d < s + 0.5) }' ||
        fail "$file: $duration s, its track's audio is ${seconds[$i]} s"
    printf '  %-28s mp3, %.2f s, cover %s, title "%s"\n' "${expected[$i]}" "$duration" "$cover" "${titles[$i]}"
done
for i in "${!titles[@]}"; do
    count=$(jq -r --arg q "ytsearch1:$artist - ${titles[$i]}" \
        'select(.path == "/audio.m4a" and .query.q == $q and .status == 200) | 1' \
        "$work/requests.log" | wc -l)
    [ "$count" -eq 1 ] || fail "the audio of '${titles[$i]}' was fetched $count times"
done
echo "each track's audio fetched once, by its own query"

step "Closing the program"
# The frameless window's own close button: the last of the title bar's buttons, 36x26, 8 px
# from the right edge (app/customtitlebar.cpp).
click $(( WIDTH - 8 - 18 )) 20
shown() { xdotool search --onlyvisible --name 'Apple Music Converter' >/dev/null 2>&1; }
wait_for 30 eval '! shown' || fail "the window is still open 30 s after its close button"
echo "window closed"
if wait_for 30 eval '! kill -0 "$app_pid" 2>/dev/null'; then
    wait "$app_pid" || fail "the program ended with code $?"
    echo "program ended"
else
    # Under Wine the MinGW runtime can hang in the exit code (the reason the Windows test
    # mains end their process at once, see TestEnvironment::finish); the process is then down
    # to one thread with no window.
    [ "${SONORIFT_E2E_STRICT_EXIT:-}" != 1 ] || fail "the program did not end within 30 s"
    echo "WARNING: sonorift.exe still runs 30 s after its window closed; ended with wineserver -k"
    /usr/lib/wine/wineserver -k
    wait "$app_pid" 2>/dev/null || true
fi
app_pid=''
/usr/lib/wine/wineserver -w

step "Uninstalling with /S"
$wine "$install/Uninstall.exe" /S || fail "the uninstaller ended with code $?"
/usr/lib/wine/wineserver -w
# The uninstaller runs from a copy of itself in the temporary folder; wait until it has gone.
wait_for 60 test ! -e "$install/Uninstall.exe" || fail "the uninstaller left Uninstall.exe"
left=$(cd "$user_dir/AppData/Local/Programs" 2>/dev/null && find . -mindepth 1 -printf '%P\n')
[ -z "$left" ] || { printf '  %s\n' "$left"; fail "the install folder still holds the above"; }
[ "$(listing)" = "$want" ] || fail "the music changed on uninstall: $(listing)"
! grep -q "$apps_entry" "$WINEPREFIX/user.reg" || fail "the Apps & features entry is still there"
! find "$start_menu" -iname '*sonorift*' | grep -q . || fail "the Start-menu entry is still there"
echo "program folder gone, Apps & features entry and Start-menu entry gone; music kept:"
listing | sed 's/^/  /'
if grep -q '^\[Software\\\\Quillon\\\\Sonorift' "$WINEPREFIX/user.reg"; then
    echo "settings kept (HKCU\\Software\\Quillon\\Sonorift): a silent uninstall keeps them"
fi
echo "PASSED in $SECONDS s"
