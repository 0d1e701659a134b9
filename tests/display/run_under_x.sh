#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own, managed by openbox, and stops both afterwards.
# Exits 77 (skipped) when Xvfb, openbox or the X utilities (x11-utils) are not installed.
set -u
for tool in Xvfb openbox xprop xev; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done
displayfile="$(mktemp)"
trap 'rm -f "$displayfile"' EXIT
# Xvfb picks a free display number and writes it to the file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.05
done
if [ ! -s "$displayfile" ]; then
    kill "$xvfb" 2>/dev/null
    echo "Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(cat "$displayfile")"
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -f "$displayfile"' EXIT
# The window manager has taken the display once it names itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
QT_QPA_PLATFORM=xcb "$@"
