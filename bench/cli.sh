#!/usr/bin/env bash
# The command line, quavrel-thumbnails, on all cores beside vipsthumbnail on all cores, over the same photos at
# 10 % and 50 %, with djpeg's DCT-scaled decoding in as many processes at once as the floor; then a rerun with
# --update over the photos repeated to about 350 files, against the first run.
#   Usage: bench/cli.sh [photo folder]   (bench/run.sh runs it after the other rows; it needs djpeg and
#   vipsthumbnail from libjpeg-turbo-progs and libvips-tools, which run.sh installs)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos_dir="${1:-$repo/bench/photos}"
cli="$repo/build/bin/quavrel-thumbnails"
cores="$(nproc)"
for tool in djpeg vipsthumbnail "$cli" "$repo/build/bin/exportbench"; do
    command -v "$tool" > /dev/null || { echo "bench/cli.sh: $tool is missing (run bench/run.sh)" >&2; exit 1; }
done
mapfile -t photos < <(find "$photos_dir" -maxdepth 1 -xtype f -iname '*.jpg' | sort)
[ ${#photos[@]} -gt 0 ] || { echo "bench/cli.sh: no JPEG photos in $photos_dir" >&2; exit 1; }
out="$(mktemp -d /dev/shm/quavrel-clibench.XXXXXX)"
trap 'rm -rf "$out"' EXIT

# Per photo and percentage, before any timing: the canvas and the DCT scale M/8 the engine decodes it at, worked
# out by the program's own rules (exportbench --plan), a line of path, M, width and height for each.
plan() {
    QT_QPA_PLATFORM=offscreen "$repo/build/bin/exportbench" --plan "$1" "$photos_dir" 2> /dev/null
}

# One run's time in seconds.
seconds_of() {
    local t0 t1
    rm -rf "$out/run" && mkdir -p "$out/run"
    t0="$(date +%s%N)"
    "$@" > /dev/null 2>&1 || { echo "bench/cli.sh: failed: $*" >&2; exit 1; }
    t1="$(date +%s%N)"
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}

# Each plan line is one photo's four fields (path, M, thumbnail width and height), handed to sh -c by xargs.
floor_run() {
    tr '\t\n' '\0\0' < "$1" | xargs -0 -P "$cores" -n 4 sh -c 'djpeg -scale "$1/8" -outfile /dev/null "$0"'
}
cli_run() {
    "$cli" --scale "$1" --jobs "$cores" --quiet --output "$out/run" "${photos[@]}"
}
vips_run() {
    tr '\t\n' '\0\0' < "$1" | VIPS_CONCURRENCY=1 xargs -0 -P "$cores" -n 4 \
        sh -c 'vipsthumbnail "$1" --size "$3x$4!" -o "$0/%s.ppm"' "$out/run"
}

cat "${photos[@]}" > /dev/null # every job reads the photos from the page cache
# The three jobs take turns, five rounds, and each keeps its fastest: a machine busy with other work for a moment
# then slows all three alike.
declare -A time
rounds=5
for pct in 10 50; do
    plan "$pct" > "$out/plan$pct"
    for _ in $(seq "$rounds"); do
        for job in floor cli vips; do
            case "$job" in
            floor) s="$(seconds_of floor_run "$out/plan$pct")" ;;
            cli) s="$(seconds_of cli_run "$pct")" ;;
            vips) s="$(seconds_of vips_run "$out/plan$pct")" ;;
            esac
            if [ -z "${time[$job$pct]:-}" ] || awk -v s="$s" -v b="${time[$job$pct]}" 'BEGIN { exit !(s < b) }'; then
                time[$job$pct]="$s"
            fi
        done
    done
done

# A rerun over an archive: the photos repeated to at least 350 files in folders of 50 (links to them, so the
# page cache holds them once), made with --recursive --update into an empty destination, then the same command
# again over the unchanged archive, which keeps every thumbnail. Fastest of the rounds each.
archive="$out/archive"
copies=$(( (350 + ${#photos[@]} - 1) / ${#photos[@]} ))
n=0
for c in $(seq "$copies"); do
    for p in "${photos[@]}"; do
        folder="$archive/$(( n / 50 ))"
        mkdir -p "$folder"
        ln -s "$p" "$folder/$c-$(basename "$p")"
        n=$(( n + 1 ))
    done
done
update_run() {
    "$cli" --scale 10 --jobs "$cores" --quiet --recursive --update --output "$out/thumbs" "$archive"
}
for _ in $(seq "$rounds"); do
    rm -rf "$out/thumbs"
    t0="$(date +%s%N)"
    update_run || { echo "bench/cli.sh: the first --update run failed" >&2; exit 1; }
    t1="$(date +%s%N)"
    update_run || { echo "bench/cli.sh: the rerun failed" >&2; exit 1; }
    t2="$(date +%s%N)"
    for key in first rerun; do
        [ "$key" = first ] && s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')"
        [ "$key" = rerun ] && s="$(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')"
        if [ -z "${time[$key]:-}" ] || awk -v s="$s" -v b="${time[$key]}" 'BEGIN { exit !(s < b) }'; then
            time[$key]="$s"
        fi
    done
done

row() {
    local name="$1" key="$2"
    printf '%-50s' "$name"
    for pct in 10 50; do
        printf '%8s %8s      ' "${time[$key$pct]}" \
            "$(awk -v t="${time[$key$pct]}" -v f="${time[floor$pct]}" 'BEGIN { printf "%.2f", t / f }')"
    done
    echo
}
echo "Command line on all $cores cores: ${#photos[@]} photos of $photos_dir, outputs in /dev/shm, fastest of $rounds"
printf '%-50s%-28s%-28s\n' "" "        10 %" "        50 %"
printf '%-50s%8s %8s      %8s %8s\n' "job" "s" "x floor" "s" "x floor"
row "djpeg -scale M/8 to /dev/null, $cores processes (floor)" floor
row "quavrel-thumbnails --jobs $cores" cli
row "vipsthumbnail --size WxH!, $cores processes" vips
echo "Target: quavrel-thumbnails <= 1.3 x the floor."
echo
echo "A rerun with --update at 10 %: $n files (the photos repeated) in folders of 50, --recursive, fastest of $rounds"
printf '%-50s%8s %8s\n' "job" "s" "x first"
printf '%-50s%8s %8s\n' "first run into an empty destination" "${time[first]}" "1.00"
printf '%-50s%8s %8s\n' "rerun over the unchanged archive (all kept)" "${time[rerun]}" \
    "$(awk -v r="${time[rerun]}" -v f="${time[first]}" 'BEGIN { printf "%.2f", r / f }')"
