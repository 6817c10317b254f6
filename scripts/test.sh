#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a plain build and once in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j 2
}

run_suite build -DCMAKE_BUILD_TYPE=Debug
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DMW_SANITIZE=ON
