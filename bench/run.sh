#!/usr/bin/env bash
# Installs what is missing (the build's packages and the tools the benchmark compares with), builds the project
# and runs the benchmark.   Usage: bench/run.sh [photo folder]   (default: bench/photos, see its README.md)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos="$(cd "${1:-$repo/bench/photos}" && pwd)"
"$repo/scripts/setup.sh" libjpeg-turbo-progs libvips-tools libvips-dev imagemagick
QT_QPA_PLATFORM=offscreen "$repo/build/bin/thumbbench" "$photos"
echo
QT_QPA_PLATFORM=offscreen "$repo/build/bin/exportbench" "$photos"
echo
QT_QPA_PLATFORM=offscreen "$repo/build/bin/exportbench" --scaling "$photos"
echo
QT_QPA_PLATFORM=offscreen "$repo/build/bin/listbench"
echo
QT_QPA_PLATFORM=offscreen "$repo/build/bin/icobench" "$photos"
echo
# The command line on all cores beside vipsthumbnail on all cores, in rows of its own.
"$repo/bench/cli.sh" "$photos"
