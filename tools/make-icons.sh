#!/usr/bin/env bash
# Regenerates the raster icons from the hand-drawn SVGs in resources/image.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
img="$root/resources/image"

command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found (apt install librsvg2-bin)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 not found" >&2; exit 1; }

render() { rsvg-convert -w "$2" -h "$2" "$1" -o "$3"; }

# Rendered at 2x so it stays sharp on HiDPI screens.
render "$img/converting.svg" 128 "$img/converting.png"

# The title-bar buttons for builds without Qt Svg (Windows): 16 px drawn, rendered at 2x.
for name in minimize minimize_hover maximize restore close; do
    render "$img/$name.svg" 32 "$img/$name.png"
done

# Sizes for the hicolor icon theme.
for n in 16 32 48 64 128 256; do
    render "$img/logo.svg" "$n" "$img/logo-$n.png"
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

ico_sizes=(16 24 32 48 64 128 256)
ico_pngs=()
for n in "${ico_sizes[@]}"; do
    render "$img/logo.svg" "$n" "$tmp/$n.png"
    ico_pngs+=("$tmp/$n.png")
done

python3 - "$img/logo.ico" "${ico_pngs[@]}" <<'PY'
import struct, sys

out, pngs = sys.argv[1], sys.argv[2:]
images = []
for path in pngs:
    with open(path, "rb") as f:
        data = f.read()
    # Take the size from the PNG's IHDR rather than trusting the file name.
    w, h = struct.unpack(">II", data[16:24])
    images.append((w, h, data))

header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries, payload = b"", b""
for w, h, data in images:
    # A size byte of 0 stands for 256.
    entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
    payload += data
    offset += len(data)

with open(out, "wb") as f:
    f.write(header + entries + payload)
PY

echo "icons written to $img"
