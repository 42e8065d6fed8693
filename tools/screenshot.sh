#!/usr/bin/env bash
# Starts the main window under Xvfb and saves pictures of every page, empty and with a
# batch in it, the menu, the dialogs and the About box into <build>/screenshots: one set
# per language given, <code>-<picture>.png, by default one for each of the ten languages.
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
[ ${#languages[@]} -eq 0 ] && languages=(en zh_TW ja ko fr de es pt it nl)
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))

# One process per language, a few at a time, each with its own home (the language is a
# stored setting) and its own X server number.
shoot() {
    local code=$1 display=$2
    mkdir -p "$home/$code"
    HOME="$home/$code" XDG_CONFIG_HOME="$home/$code/.config" QT_QPA_PLATFORM=xcb \
        xvfb-run -n "$display" -s "-screen 0 1400x1000x24 -dpi 96" \
        "$build/tools/sonorift-screenshots" "$out" "$code" >"$home/$code.log" 2>&1 ||
        { echo "FAILED: $code (log follows)"; cat "$home/$code.log"; touch "$home/failed"; }
}
display=90
for code in "${languages[@]}"; do
    while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    shoot "$code" "$display" &
    display=$((display + 1))
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
ls "$out"
[ ! -e "$home/failed" ]
