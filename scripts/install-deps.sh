#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, plus any packages named as
# arguments, when any of them is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libgtest-dev libgmock-dev libsodium-dev
    python3-pyftpdlib python3-openssl openssl vsftpd minisign fonts-dejavu-core libglib2.0-bin
    dpkg-dev binutils desktop-file-utils appstream lintian
    xvfb xauth xdotool libxcb1-dev
    nftables iproute2 vde2
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
