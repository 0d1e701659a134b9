#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named as arguments (only those missing),
# then configures and builds the project in build/ (not with --no-build as first argument). Safe to run again:
# the second run installs nothing and rebuilds only what changed.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build"

packages=(
    g++ make cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # Qt's translation tools (lrelease for the build, lupdate for the tests) and Qt's own words in each language
    qt6-l10n-tools qt6-translations-l10n
    libwmf-dev libjpeg-dev libzimg-dev libseccomp-dev
    # look-alikes for the window fonts, and the fonts libwmf draws metafile text with
    fonts-liberation2 fonts-comic-neue fonts-urw-base35 fonts-dejavu-core
    # the Debian package's build and the checks of the install: scripts/package.sh, tests/install
    debhelper dpkg-dev lintian desktop-file-utils appstream
    # man, which reads the man pages with its warnings on (tests/install)
    man-db
    # a virtual X display with a small window manager, for the tests of window frames (tests/display), whose user
    # acts through an X connection of its own (the window manager's close box, clicks through XTEST)
    xvfb openbox x11-utils libxcb1-dev libxcb-xtest0-dev
    # clang with the runtimes of libFuzzer and the sanitizers, for the fuzz targets (tests/fuzz, scripts/fuzz.sh)
    clang libclang-rt-dev
    # the shells that load the command line's completion, and GNU parallel that fans it out (tests/cli)
    bash-completion zsh fish parallel
)
build_too=1
if [ "${1:-}" = "--no-build" ]; then
    build_too=0
    shift
fi
# Further packages a caller needs (the benchmark's tools) are named on the command line.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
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

[ "$build_too" -eq 1 ] || exit 0
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"
