#!/usr/bin/env bash
# Starts the main window under Xvfb and saves pictures of every page and the About
# box into <build>/screenshots (one set per language given, default: the system's).
#   tools/screenshot.sh [build dir] [language codes...]
set -euo pipefail
build=${1:-build}
shift || true
cmake --build "$build" --target sonorift-screenshots >/dev/null
out="$build/screenshots"
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
languages=("$@")
[ ${#languages[@]} -eq 0 ] && languages=("")
for code in "${languages[@]}"; do
    HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1400x1000x24 -dpi 96" \
        "$build/tools/sonorift-screenshots" "$out" $code
done
ls "$out"
