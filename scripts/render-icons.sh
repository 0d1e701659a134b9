#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG (resources/icons/org.quavrel.Thumbnailer.svg) with rsvg-convert from
# Debian's librsvg2-bin. The PNGs are committed; run this again after changing the drawing.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
icons="$repo/resources/icons"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/org.quavrel.Thumbnailer.svg" -o "$icons/${size}x${size}/org.quavrel.Thumbnailer.png"
done
