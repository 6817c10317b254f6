#!/usr/bin/env bash
# Installs what is missing, makes the Debian package from a Release build, makes it once more
# from a second checkout of the same commit at another path and compares the two byte for
# byte, builds, and runs every test: once in a plain build and once in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. The package tests check the package made
# here: its files, lintian's verdict, and an installation and removal by dpkg in a scratch
# root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
jobs=${MW_JOBS:-$(nproc)}

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j 2
}

# The package as README.md makes it, made twice from two checkouts and compared; the
# package tests check the first.
scripts/package-twice.sh
packages=(build-release/package/*.deb)
export MW_PACKAGE_FILE="$PWD/${packages[0]}"

run_suite build -DCMAKE_BUILD_TYPE=Debug
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DMW_SANITIZE=ON
