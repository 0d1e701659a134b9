#!/usr/bin/env bash
# Renders the icon's PNG sizes with rsvg-convert from Debian's librsvg2-bin: each size from its own drawing where it
# has one (resources/icons/16x16/org.quavrel.Thumbnailer.svg: the small sizes are drawn on their pixel grid), the
# others from the large drawing (resources/icons/org.quavrel.Thumbnailer.svg). The PNGs are committed; run this again
# after changing a drawing.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
icons="$repo/resources/icons"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}"
    drawing="$icons/${size}x${size}/org.quavrel.Thumbnailer.svg"
    [ -f "$drawing" ] || drawing="$icons/org.quavrel.Thumbnailer.svg"
    rsvg-convert -w "$size" -h "$size" "$drawing" -o "$icons/${size}x${size}/org.quavrel.Thumbnailer.png"
done
