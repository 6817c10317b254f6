#!/usr/bin/env bash
# Fuzzes every harness of fuzz/ with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, each for the given number of seconds (default 60), starting
# from its committed corpus. New inputs go to a working corpus in the build directory, not
# into fuzz/corpus. Prints every input that crashed, hung or ran out of memory, and exits
# non-zero when there was one.
#   scripts/fuzz.sh [seconds] [harness...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(reply_assembler listing site_entry settings_file
                                         command_line signature desktop_exec)
build=build-fuzz
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

scripts/install-deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMW_FUZZ=ON -DMW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
found=0
for harness in "${harnesses[@]}"; do
    work="$build/fuzz/work/$harness"
    artifacts="$build/fuzz/artifacts/$harness"
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts"
    echo "== $harness: $seconds s"
    status=0
    "$build/fuzz/${harness}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$work" "fuzz/corpus/$harness" 2>"$build/fuzz/$harness.log" || status=$?
    grep -E '^(Done|stat::)|check failed|ERROR|SUMMARY' "$build/fuzz/$harness.log" || true
    for input in "$artifacts"/*; do
        [ -e "$input" ] || continue
        found=1
        echo "!! $harness: $input ($(stat -c %s "$input") bytes), first bytes:"
        od -A d -c "$input" | head -n 20
    done
    if [ "$status" -ne 0 ] && ! ls "$artifacts"/* >/dev/null 2>&1; then
        found=1
        echo "!! $harness stopped with status $status; see $build/fuzz/$harness.log"
    fi
done
exit "$found"
