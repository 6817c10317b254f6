#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, plus any packages named as arguments.
#   scripts/install-deps.sh            the build's packages: what README's Install needs to
#                                      build, package and check the package with lintian
#   scripts/install-deps.sh --tests    the tests' packages as well (servers, Xvfb, tools)
# Installing the tests' packages starts no service and leaves none enabled: the tests start
# the servers they need themselves. Uses sudo when not run as root.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config git
    qt6-base-dev qt6-tools-dev qt6-l10n-tools libsodium-dev
    dpkg-dev binutils lintian
)
test_packages=(
    clang-format libgtest-dev libgmock-dev qt6-translations-l10n
    python3-pyftpdlib python3-openssl openssl vsftpd minisign fonts-dejavu-core fonts-liberation2 libglib2.0-bin
    desktop-file-utils appstream
    xvfb xauth xdotool libxcb1-dev
    nftables iproute2 vde2
)

packages=("${build_packages[@]}")
if [ "${1:-}" = --tests ]; then
    shift
    packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# While the packages are installed, invoke-rc.d starts no service (policy-rc.d answering
# 101: "action forbidden"); a policy the machine has already is left as it is.
policy=/usr/sbin/policy-rc.d
own_policy=
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    own_policy=1
fi
remove_policy() { [ -z "$own_policy" ] || "${sudo_cmd[@]}" rm -f "$policy"; }
trap remove_policy EXIT

"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

# The services the new packages brought are not enabled either (nor running, should one have
# started anyway): where systemd runs, through systemctl; else their init scripts' links.
for p in "${missing[@]}"; do
    while read -r file; do
        case "$file" in
        /lib/systemd/system/*.service | /usr/lib/systemd/system/*.service)
            unit=${file##*/}
            [[ "$unit" == *@.service ]] && continue
            if [ -d /run/systemd/system ]; then
                "${sudo_cmd[@]}" systemctl disable --now "$unit" 2>/dev/null || true
            fi
            ;;
        /etc/init.d/*)
            if [ ! -d /run/systemd/system ] && command -v update-rc.d >/dev/null; then
                "${sudo_cmd[@]}" "$file" stop >/dev/null 2>&1 || true
                "${sudo_cmd[@]}" update-rc.d "${file##*/}" disable >/dev/null 2>&1 || true
            fi
            ;;
        esac
    done < <(dpkg-query -L "$p" 2>/dev/null)
done
