#!/usr/bin/env bash
# Installs what is missing, makes the Debian package from a Release build, builds, and runs
# every test: once in a plain build and once in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. The package tests check the package made here: its files,
# lintian's verdict, and an installation and removal by dpkg in a scratch root.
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

# The package as README.md makes it, with Debian's hardening flags; only the deliverables are
# built, not the tests.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DMW_BUILD_TESTS=OFF -DMW_DEB_BUILDFLAGS=ON
cmake --build build-release -j "$jobs"
rm -rf build-release/package
cpack --config build-release/CPackConfig.cmake -G DEB -B build-release/package
packages=(build-release/package/*.deb)
export MW_PACKAGE_FILE="$PWD/${packages[0]}"

run_suite build -DCMAKE_BUILD_TYPE=Debug
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DMW_SANITIZE=ON
