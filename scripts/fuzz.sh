#!/usr/bin/env bash
# Builds the libFuzzer targets of the picture readers and of the pool's protocol parsers (tests/fuzz) with clang and
# runs each for SECONDS (60 unless given), starting from the test pictures of its kind (the protocol's from
# tests/fuzz/seeds-protocol).      Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#
# TARGET is jpeg, bmp, gif, ico, wmf or protocol; all six unless named. The clang build tree is build-fuzz/ in the source
# tree (FUZZ_BUILD_DIR chooses another). Under it each target keeps its corpus (corpus/TARGET: copies of the pictures
# of its kind from tests/data, and what the runs found, so that the next run goes on from there), the log of its
# last run (logs/TARGET.log) and the input of every crash (crashes/TARGET/). FUZZ_FROM_SEEDS=1 starts each corpus
# from the test pictures alone, dropping what earlier runs found; FUZZ_SEED fixes libFuzzer's random seed, so that
# a run from the same corpus makes the same inputs.
#
# Exits 0 when no target failed; 1 when one crashed, hung or was stopped by a sanitizer (the input is kept and the
# end of the log shown); 77 when clang or its fuzzer runtime is missing (scripts/setup.sh installs them); 2 on a
# wrong argument or a failed build.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$repo/build-fuzz}"
all_targets=(jpeg bmp gif ico wmf protocol)

seconds="${1:-60}"
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2
    echo "usage: scripts/fuzz.sh [SECONDS] [jpeg|bmp|gif|ico|wmf|protocol ...]" >&2
    exit 2
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
    if ! [[ " ${all_targets[*]} " == *" $t "* ]]; then
        echo "fuzz.sh: no target '$t'; the targets are: ${all_targets[*]}" >&2
        exit 2
    fi
done

# The pictures of each kind, by their file names; a file named for another kind than it holds is left out of the
# corpus by the target itself.
seed_pattern() {
    case "$1" in
    jpeg) echo '.*\.(jpg|jpeg|jpe)' ;;
    *) echo ".*\.$1" ;;
    esac
}

# clang, the sanitizers' and libFuzzer's runtimes: a program as small as a fuzz target can be must build.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: skipped: clang is not installed (scripts/setup.sh installs it: the Debian packages clang and" \
        "libclang-rt-dev)"
    exit 77
fi
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>"$probe/err"; then
    echo "fuzz.sh: skipped: clang cannot build a fuzz target here (the runtimes of libFuzzer and the sanitizers" \
        "come with the Debian package libclang-rt-dev, which scripts/setup.sh installs):"
    sed 's/^/    /' "$probe/err" | head -n 5
    exit 77
fi

echo "== building ${targets[*]} with clang in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    if ! cmake -S "$repo" -B "$build" -DQUAVREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$probe/configure.log" 2>&1; then
        cat "$probe/configure.log"
        rm -f "$build/CMakeCache.txt" # configured again next time
        echo "fuzz.sh: configuring the clang build failed" >&2
        exit 2
    fi
fi
if ! cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"; then
    echo "fuzz.sh: building the fuzz targets failed" >&2
    exit 2
fi

# Leaks are checked too (none of Qt, libjpeg, libwmf or zimg needs a suppression). An allocation too large for
# the sanitizer's allocator fails as it would without it, so that the engine's refusal is what is tested.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}${UBSAN_OPTIONS:+:}print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

failed=()
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    crashes="$build/crashes/$t"
    log="$build/logs/$t.log"
    [ "${FUZZ_FROM_SEEDS:-0}" != 1 ] || rm -rf "$corpus"
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    # Copies of the pictures of this kind, named by their folder (bad/ holds damaged ones); tests/data is only read.
    largest=0
    while IFS= read -r -d '' f; do
        cp -f "$f" "$corpus/seed-$(basename "$(dirname "$f")")-$(basename "$f")"
        size=$(stat -c %s "$f")
        [ "$size" -le "$largest" ] || largest=$size
    done < <(if [ "$t" = protocol ]; then
        find "$repo/tests/fuzz/seeds-protocol" -type f -print0
    else
        find "$repo/tests/data" -type f -regextype posix-extended -iregex "$(seed_pattern "$t")" -print0
    fi)
    # Inputs may grow to the largest picture of the kind, rounded up to a power of two (at least 4 KiB): mutations
    # of the whole of every picture, without time spent on sizes no test picture comes near.
    max_len=4096
    while [ "$max_len" -lt "$largest" ]; do max_len=$((max_len * 2)); done
    before="$(ls -A "$crashes")"

    echo "== fuzz_$t for $seconds s (corpus $corpus, inputs up to $max_len bytes)"
    # The memory: a decoded image may take Qt's allocation limit (128 MB) and libjpeg up to 1 GB besides, with
    # the sanitizers' own on top. A picture the engine takes more than 40 s over (it gives up a metafile after
    # 10 s, and an input is inspected and decoded up to three times) counts as hung.
    rc=0
    "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2560 -timeout=40 \
        -artifact_prefix="$crashes/" -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} "$corpus" >"$log" 2>&1 ||
        rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    new="$(comm -13 <(printf '%s\n' "$before" | sort) <(ls -A "$crashes" | sort) | sed '/^$/d')"
    # libFuzzer also keeps inputs that took it more than 10 s (slow-unit-*): worth a look, but no failure.
    found="$(printf '%s\n' "$new" | grep -v '^slow-unit-' || true)"
    slow="$(printf '%s\n' "$new" | grep '^slow-unit-' || true)"
    if [ "$rc" -ne 0 ] || [ -n "$found" ]; then
        echo "-- the end of $log:"
        tail -n 60 "$log"
        echo "fuzz_$t FAILED (exit $rc) after ${runs:-?} runs; its input:"
        if [ -n "$found" ]; then
            printf '%s\n' "$found" | sed "s|^|    $crashes/|"
        else
            echo "    (none written; see the log)"
        fi
        failed+=("$t")
    else
        echo "fuzz_$t: ${runs:-?} runs, no crash; corpus of $(ls -A "$corpus" | wc -l) inputs"
    fi
    if [ -n "$slow" ]; then
        echo "fuzz_$t: inputs that took more than 10 s (slowest $(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log") s):"
        printf '%s\n' "$slow" | sed "s|^|    $crashes/|"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: crashes in: ${failed[*]} (inputs under $build/crashes/; run again on one: $build/bin/fuzz_TARGET FILE)"
    exit 1
fi
echo "fuzz.sh: no crash in ${targets[*]}"
