#!/bin/bash
# The program's dialog against the FTP client component alone: a 1 GiB signed update from a
# local vsftpd, downloaded in alternating rounds by the dialog (offscreen, driven without a
# person: Ok, the update chosen, download, signature, check, start) and by ftp_download.
# Prints both medians, their ratio, and the time from the update's last byte to its start
# (the update is a script that writes the time it started).
# Targets: ratio >= 0.95; last byte to start <= the dialog's own pauses (1.5 s) + 0.2 s.
#
# Usage (as root, which vsftpd needs): bench/dialog_bench.sh [rounds]   (default 3; both in
# the data connection mode $FTP_MODE, passive or active, default passive as the dialog's)
# Build both programs first, optimised (the directory may be set in $BENCH_BUILD):
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_BUILD_TESTS=OFF
#   cmake --build build-release --target ftp_download dialog_download
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-3}
mode=${FTP_MODE:-passive}
case $mode in
active | passive) ;;
*) echo "FTP_MODE must be active or passive" >&2; exit 2 ;;
esac
export MWUPD_FTP_MODE=$mode
build=${BENCH_BUILD:-$here/../build-release}
component=$build/bench/ftp_download
dialog=$build/bench/dialog_download
for program in "$component" "$dialog"; do
    [ -x "$program" ] || { echo "no $program (build it first)" >&2; exit 2; }
done
. "$here/lib/vsftpd.sh"
command -v minisign python3 >/dev/null

work=$(mktemp -d /tmp/dialog_bench.XXXXXX)
cleanup() {
    stop_vsftpd
    rm -rf "$work"
}
trap cleanup EXIT

# The update: a script that notes when it started, padded to 1 GiB, signed by a key made
# for this run.
root=$work/root
site_dir=$root/pub/marblewing
mkdir -p "$site_dir" "$work/out" "$work/run"
marker=$work/started
update=$site_dir/bench.exe
printf '#!/bin/sh\ndate +%%s.%%N >"%s"\nexit 0\n' "$marker" >"$update"
head -c $((1024 * 1024 * 1024 - $(stat -c %s "$update"))) /dev/urandom >>"$update"
minisign -G -W -f -p "$work/bench.pub" -s "$work/bench.key" >/dev/null
minisign -S -s "$work/bench.key" -m "$update" >/dev/null </dev/null
chmod -R a+rX "$root"
size=$(stat -c %s "$update")

start_vsftpd "$work" "$root"
export MWUPD_SITE_HOST=127.0.0.1:$vsftpd_port
MWUPD_TRUSTED_KEY=$(sed -n 2p "$work/bench.pub")
export MWUPD_TRUSTED_KEY
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

value() { sed -n "s/.*$1=\\([-0-9.]*\\).*/\\1/p" <<<"$2"; }

component_times=()
dialog_times=()
start_times=()
for round in $(seq "$rounds"); do
    line=$("$component" "$MWUPD_SITE_HOST" /pub/marblewing bench.exe "$work/out/component.bin" "$mode")
    [ "$(stat -c %s "$work/out/component.bin")" = "$size" ] || { echo "component: short file" >&2; exit 1; }
    rm -f "$work/out/component.bin"
    component_times+=("$(value seconds "$line")")

    line=$(cd "$work/run" && "$dialog" bench.exe "$marker") || { echo "dialog: $line" >&2; exit 1; }
    [ "$(value bytes "$line")" = "$size" ] || { echo "dialog: short download: $line" >&2; exit 1; }
    dialog_times+=("$(value seconds "$line")")
    start_times+=("$(value last_byte_to_start "$line")")
    echo "round $round: component ${component_times[-1]} s, dialog ${dialog_times[-1]} s," \
        "last byte to start ${start_times[-1]} s"
done

# The digest alone, from the page cache: what a check during the download cannot beat.
hash_times=()
for _ in $(seq "$rounds"); do
    hash_times+=("$(value hash_seconds "$("$dialog" --hash "$update")")")
done

python3 - "$size" "${component_times[*]}" "${dialog_times[*]}" "${start_times[*]}" \
    "${hash_times[*]}" <<'PY'
import statistics, sys
size = int(sys.argv[1])
comp, dlg, start, hashed = ([float(t) for t in a.split()] for a in sys.argv[2:6])
mib = size / (1024 * 1024)
c, d = mib / statistics.median(comp), mib / statistics.median(dlg)
s = statistics.median(start)
pauses = 1.5
print(f"component: {c:8.1f} MiB/s (median of {len(comp)})")
print(f"dialog:    {d:8.1f} MiB/s (median of {len(dlg)})")
print(f"digest:    {mib / statistics.median(hashed):8.1f} MiB/s (BLAKE2b-512 on one core, median of {len(hashed)})")
print(f"ratio dialog/component: {d / c:.2f} (target >= 0.95)")
print(f"last byte to start: {s:.2f} s (median; target <= {pauses + 0.2:.1f} s: pauses {pauses} s + 0.2 s)")
PY
