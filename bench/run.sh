#!/usr/bin/env bash
# Installs the tools the benchmark compares with (those missing), builds the benchmark and runs it.
# Usage: bench/run.sh [photo folder]   (default: the photos in the fixtures beside the repository)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD:-$repo/build}"

tools=(libjpeg-turbo-progs libvips-tools imagemagick)
missing=()
for p in "${tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target thumbbench memrun exportbench --parallel "$(nproc)"
QT_QPA_PLATFORM=offscreen "$build/bin/thumbbench" "$@"
echo
QT_QPA_PLATFORM=offscreen "$build/bin/exportbench" "$@"
