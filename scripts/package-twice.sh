#!/usr/bin/env bash
# Makes the Debian package as README.md does (build-release/package/), makes it again from a
# second checkout of the same commit at another path, and fails unless the two are the same
# byte for byte. Each build is a Release build of the deliverables only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${MW_JOBS:-$(nproc)}

# The package as README.md makes it, with Debian's hardening flags; only the deliverables are
# built, not the tests. SOURCE_DATE_EPOCH is left to the build (the last commit's time).
make_package() {
    local source=$1
    (
        unset SOURCE_DATE_EPOCH
        cd "$source"
        exec >&2
        cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
            -DMW_BUILD_TESTS=OFF -DMW_DEB_BUILDFLAGS=ON >/dev/null
        cmake --build build-release -j "$jobs"
        rm -rf build-release/package
        cpack --config build-release/CPackConfig.cmake -G DEB -B build-release/package >/dev/null
    )
    local made=("$source"/build-release/package/*.deb)
    echo "${made[0]}"
}

# The same commit checked out elsewhere (a longer path, made later) gives the same package.
# With changes not yet committed, both packages come from checkouts of the last commit.
scratch=$(mktemp -d)
cleanup() {
    git worktree remove --force "$scratch/first" 2>/dev/null || true
    git worktree remove --force "$scratch/second-checkout" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
checkout() {
    git worktree add --detach "$scratch/$1" HEAD >/dev/null 2>&1
    echo "$scratch/$1"
}
if [ -z "$(git status --porcelain --untracked-files=no)" ]; then
    package=$(make_package "$PWD")
else
    echo "Uncommitted changes: the package is made from checkouts of the last commit." >&2
    package=$(make_package "$(checkout first)")
fi
again=$(CCACHE_DISABLE=1 make_package "$(checkout second-checkout)")
if ! cmp "$package" "$again"; then
    echo "The package differs between two checkouts of one commit: $package $again" >&2
    exit 1
fi
echo "The package is the same from two checkouts: $(sha256sum "$package" | cut -d' ' -f1)"
if [ ! "$package" -ef "$PWD/build-release/package/${package##*/}" ]; then
    rm -rf build-release/package
    mkdir -p build-release/package
    cp "$package" build-release/package/
fi
