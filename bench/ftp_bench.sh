#!/bin/bash
# Download throughput of the FTP client component against curl, both from a local vsftpd
# serving a 1 GiB file on a loopback port, in alternating rounds and in the same data
# connection mode; also the component's peak RSS for that file and for a 64 MiB one (it must
# not grow with the file's size).
#
# Usage (as root, which vsftpd needs): bench/ftp_bench.sh [rounds]   (default 3; the program
# is taken from $FTP_DOWNLOAD, default build-ftp-release/bench/ftp_download; the mode from
# $FTP_MODE, active or passive, default active)
# Build the program first, optimised:
#   cmake -S . -B build-ftp-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_BUILD_TESTS=OFF \
#       -DMW_BUILD_BENCH=ON
#   cmake --build build-ftp-release --target ftp_download
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-3}
mode=${FTP_MODE:-active}
case $mode in
active) curl_mode=(--ftp-port 127.0.0.1) ;;
passive) curl_mode=(--ftp-pasv) ;;
*) echo "FTP_MODE must be active or passive" >&2; exit 2 ;;
esac
download=${FTP_DOWNLOAD:-$here/../build-ftp-release/bench/ftp_download}
[ -x "$download" ] || { echo "no ftp_download at $download (build it first)" >&2; exit 2; }
. "$here/lib/vsftpd.sh"
command -v curl python3 >/dev/null

work=$(mktemp -d /tmp/ftp_bench.XXXXXX)
cleanup() {
    stop_vsftpd
    rm -rf "$work"
}
trap cleanup EXIT

# The served tree: read-only for the anonymous user, as vsftpd insists.
root=$work/root
mkdir -p "$root" "$work/out"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$root/big.bin"
head -c $((64 * 1024 * 1024)) /dev/urandom >"$root/small.bin"
chmod 644 "$root"/*.bin

start_vsftpd "$work" "$root"
port=$vsftpd_port

size=$(stat -c %s "$root/big.bin")
component_times=()
curl_times=()
peak_big=0
for round in $(seq "$rounds"); do
    line=$("$download" "127.0.0.1:$port" "" big.bin "$work/out/component.bin" "$mode")
    seconds=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    rss=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")
    [ "$(stat -c %s "$work/out/component.bin")" = "$size" ] || { echo "component: short file" >&2; exit 1; }
    rm -f "$work/out/component.bin"
    component_times+=("$seconds")
    [ "$rss" -gt "$peak_big" ] && peak_big=$rss

    # curl in the same mode, on the same loopback address.
    seconds=$(curl -s -S "${curl_mode[@]}" -o "$work/out/curl.bin" -w '%{time_total}' \
        "ftp://127.0.0.1:$port/big.bin")
    [ "$(stat -c %s "$work/out/curl.bin")" = "$size" ] || { echo "curl: short file" >&2; exit 1; }
    rm -f "$work/out/curl.bin"
    curl_times+=("$seconds")
    echo "round $round: component ${component_times[-1]} s, curl $seconds s"
done
line=$("$download" "127.0.0.1:$port" "" small.bin "$work/out/small.bin" "$mode")
peak_small=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")

echo "mode: $mode"
python3 - "$size" "$peak_big" "$peak_small" "${component_times[*]}" "${curl_times[*]}" <<'PY'
import statistics, sys
size, peak_big, peak_small = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
comp = [float(t) for t in sys.argv[4].split()]
curl = [float(t) for t in sys.argv[5].split()]
mib = size / (1024 * 1024)
c, u = mib / statistics.median(comp), mib / statistics.median(curl)
print(f"component: {c:8.1f} MiB/s (median of {len(comp)})")
print(f"curl:      {u:8.1f} MiB/s (median of {len(curl)})")
print(f"ratio component/curl: {c / u:.2f}")
print(f"component peak RSS: {peak_big / 1024:.1f} MiB for 1 GiB, {peak_small / 1024:.1f} MiB for 64 MiB")
PY
