#!/usr/bin/env bash
# Builds the Debian package the Debian way (dpkg-buildpackage -us -uc -b, debhelper with its CMake support) from
# a copy of this source tree, then checks it with lintian.   Usage: scripts/package.sh [OUTDIR]
# The .deb, .changes, .buildinfo and lintian's report (lintian.txt) land in OUTDIR (default: build/package).
# DEB_BUILD_OPTIONS is passed on: DEB_BUILD_OPTIONS=nocheck builds without the tests.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$repo/build/package}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

"$repo/scripts/setup.sh" --no-build
cd "$repo"
dpkg-checkbuilddeps

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# mktemp's folder is its owner's alone; the tests run a built program as another user too (root's tests run it as
# nobody), who must be able to reach the build, wherever this clone lies and whoever may read it.
chmod 755 "$work"
# The package is built from the sources alone: no build folders, no version-control files.
mkdir "$work/quavrel-thumbnailer"
tar -C "$repo" --exclude=./.git --exclude=./build --exclude='./build-*' --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/tmp --exclude=./debian/quavrel-thumbnailer -cf - . |
    tar -C "$work/quavrel-thumbnailer" -xf -

cd "$work/quavrel-thumbnailer"
dpkg-buildpackage -us -uc -b -j"$(nproc)"

cd "$work"
changes=(quavrel-thumbnailer_*.changes)
lintian_status=0
lintian --info --display-info --fail-on error "${changes[0]}" >lintian.txt 2>&1 || lintian_status=$?
cp -- *.deb *.changes *.buildinfo lintian.txt "$out/"
cat lintian.txt
echo "Package: $(ls "$out"/*.deb)"
exit "$lintian_status"
