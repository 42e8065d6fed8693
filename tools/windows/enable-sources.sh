#!/usr/bin/env bash
# Makes `apt-get source <package>` work: adds a deb-src twin of each Debian entry when the
# package's source cannot be found yet. Used by build-qt.sh and build-ffmpeg.sh.
#   tools/windows/enable-sources.sh <package>
set -euo pipefail
package=$1
apt-get source --print-uris "$package" >/dev/null 2>&1 && exit 0
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    grep -q '^Types: deb$' "$list" || continue
    twin=/etc/apt/sources.list.d/sonorift-src-$(basename "$list")
    sed 's/^Types: deb$/Types: deb-src/' "$list" | "${sudo[@]}" tee "$twin" >/dev/null
done
"${sudo[@]}" apt-get update -qq
