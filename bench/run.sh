#!/usr/bin/env bash
# Installs what is missing (the build's packages and the tools the benchmark compares with), builds the project
# and runs the benchmark.   Usage: bench/run.sh [photo folder]   (default: the photos in the fixtures)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$repo/scripts/setup.sh" libjpeg-turbo-progs libvips-tools libvips-dev imagemagick
QT_QPA_PLATFORM=offscreen "$repo/build/bin/thumbbench" "$@"
echo
QT_QPA_PLATFORM=offscreen "$repo/build/bin/exportbench" "$@"
echo
QT_QPA_PLATFORM=offscreen "$repo/build/bin/exportbench" --scaling "$@"
