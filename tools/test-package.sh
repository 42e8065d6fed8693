#!/usr/bin/env bash
# Installs the Debian package as a user would (apt-get install ./sonorift_*.deb), checks
# what it put in place, starts the installed program under Xvfb until its window shows,
# and removes the package again, checking that nothing of it stays behind.
#   tools/test-package.sh [package build dir]
# Needs root (it changes the system's packages); skipped with a message otherwise.
set -euo pipefail
build=${1:-build-package}

if [ "$(id -u)" -ne 0 ]; then
    echo "test-package: skipped, installing a package needs root"
    exit 0
fi
debs=("$build"/sonorift_*_*.deb)
[ -f "${debs[0]}" ] || { echo "test-package: no package in $build (make package)"; exit 1; }
deb=$(realpath "${debs[0]}")

fail() { echo "test-package: FAILED: $*" >&2; exit 1; }
if dpkg-query -W -f='${Status}' sonorift 2>/dev/null | grep -q "install ok installed"; then
    fail "sonorift is already installed here; remove it first"
fi

home=$(mktemp -d)
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$home"
    # Never leave the package behind, even when a check failed.
    if dpkg-query -W -f='${Status}' sonorift 2>/dev/null | grep -q "install ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge sonorift >/dev/null || true
    fi
}
trap cleanup EXIT

echo "== installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"
dpkg-query -W -f='${Status} ${Version}\n' sonorift

echo "== checking the installed files"
for file in /usr/bin/sonorift /usr/lib/sonorift/sonorift \
    /usr/share/applications/app.quillon.Sonorift.desktop \
    /usr/share/metainfo/app.quillon.Sonorift.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/app.quillon.Sonorift.svg \
    /usr/share/icons/hicolor/48x48/apps/app.quillon.Sonorift.png; do
    [ -e "$file" ] || fail "missing $file"
done
[ "$(command -v sonorift)" = /usr/bin/sonorift ] || fail "sonorift is not on the search path"
[ -x /usr/lib/sonorift/bin/yt-dlp ] && [ -x /usr/lib/sonorift/bin/ffmpeg ] ||
    fail "the tool folder does not reach yt-dlp and ffmpeg"
desktop-file-validate /usr/share/applications/app.quillon.Sonorift.desktop
appstreamcli validate --no-net /usr/share/metainfo/app.quillon.Sonorift.metainfo.xml
# The application list of a desktop: the entry is found by its id and names its icon.
grep -qx "Icon=app.quillon.Sonorift" /usr/share/applications/app.quillon.Sonorift.desktop ||
    fail "the desktop entry names another icon"

echo "== starting the installed program under Xvfb"
log="$home/sonorift.log"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    sonorift >"$1" 2>&1 &
    program=$!
    for _ in $(seq 1 100); do
        if xwininfo -root -tree | grep -q "(\"sonorift\" \"sonorift\")"; then
            xwininfo -root -tree | grep "(\"sonorift\" \"sonorift\")"
            # The update check, which probes the tool folder, starts after the first frame.
            for _ in $(seq 1 100); do
                grep -q "Version probe:" "$1" && break
                sleep 0.2
            done
            kill "$program"
            wait "$program" 2>/dev/null
            exit 0
        fi
        kill -0 "$program" 2>/dev/null || { echo "the program ended early"; exit 1; }
        sleep 0.2
    done
    echo "no window appeared"
    kill "$program"
    exit 1' sh "$log" || { cat "$log"; fail "the installed program did not show its window"; }
grep -q "Version probe: /usr/lib/sonorift/bin/yt-dlp" "$log" ||
    { cat "$log"; fail "the installed program did not find its tool folder"; }

echo "== removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge sonorift
for file in /usr/bin/sonorift /usr/lib/sonorift /usr/share/applications/app.quillon.Sonorift.desktop \
    /usr/share/metainfo/app.quillon.Sonorift.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/app.quillon.Sonorift.png; do
    [ ! -e "$file" ] && [ ! -L "$file" ] || fail "$file is still there after removal"
done
echo "test-package: passed"
