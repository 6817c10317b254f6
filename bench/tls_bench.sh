#!/bin/bash
# What encryption costs: the FTP client component downloads a 1 GiB file from two local
# vsftpd servers serving the same directory, one in the clear and one requiring explicit TLS
# (its defaults otherwise: TLS 1.3, the data connections resuming the control connection's
# session), in alternating rounds and in the same data connection mode. Prints the median
# throughput of each, their ratio, the CPU time (user and system) of the component per GiB,
# and the machine's load average at the start and at the end.
#
# Usage (as root, which vsftpd needs): bench/tls_bench.sh [rounds]   (default 5; the program
# is taken from $FTP_DOWNLOAD, default build-ftp-release/bench/ftp_download; the mode from
# $FTP_MODE, active or passive, default passive)
# Build the program first, optimised:
#   cmake -S . -B build-ftp-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_BUILD_TESTS=OFF
#   cmake --build build-ftp-release --target ftp_download
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-5}
mode=${FTP_MODE:-passive}
case $mode in
active | passive) ;;
*) echo "FTP_MODE must be active or passive" >&2; exit 2 ;;
esac
download=${FTP_DOWNLOAD:-$here/../build-ftp-release/bench/ftp_download}
[ -x "$download" ] || { echo "no ftp_download at $download (build it first)" >&2; exit 2; }
. "$here/lib/vsftpd.sh"

work=$(mktemp -d /tmp/tls_bench.XXXXXX)
plain_pid= tls_pid=
cleanup() {
    vsftpd_pid=$plain_pid stop_vsftpd
    vsftpd_pid=$tls_pid stop_vsftpd
    rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
mkdir -p "$root" "$work/out" "$work/plain" "$work/tls"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$root/big.bin"
chmod 644 "$root/big.bin"
"$here/../scripts/test-certificates.sh" "$work/certs" >/dev/null

start_vsftpd "$work/plain" "$root"
plain_pid=$vsftpd_pid plain_port=$vsftpd_port
start_vsftpd "$work/tls" "$root" "$work/certs/address.pem" "$work/certs/address.key"
tls_pid=$vsftpd_pid tls_port=$vsftpd_port

size=$(stat -c %s "$root/big.bin")
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
plain_times=() plain_cpu=() tls_times=() tls_cpu=()
# run <port> [ca-file]: one download; prints "<seconds> <cpu seconds>"
run() {
    local line
    line=$("$download" "127.0.0.1:$1" "" big.bin "$work/out/big.bin" "$mode" ${2:+"$2"})
    [ "$(stat -c %s "$work/out/big.bin")" = "$size" ] || { echo "short file: $line" >&2; exit 1; }
    rm -f "$work/out/big.bin"
    sed -n 's/.*seconds=\([0-9.]*\) .*cpu_seconds=\([0-9.]*\).*/\1 \2/p' <<<"$line"
}
for round in $(seq "$rounds"); do
    read -r seconds cpu < <(run "$plain_port")
    plain_times+=("$seconds") plain_cpu+=("$cpu")
    read -r seconds cpu < <(run "$tls_port" "$work/certs/ca.pem")
    tls_times+=("$seconds") tls_cpu+=("$cpu")
    echo "round $round: plain ${plain_times[-1]} s (cpu ${plain_cpu[-1]} s), tls $seconds s (cpu $cpu s)"
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

echo "mode: $mode; load average at the start $load_start, at the end $load_end ($(nproc) cores)"
python3 - "$size" "${plain_times[*]}" "${plain_cpu[*]}" "${tls_times[*]}" "${tls_cpu[*]}" <<'PY'
import statistics, sys
size = int(sys.argv[1])
plain, plain_cpu, tls, tls_cpu = ([float(v) for v in a.split()] for a in sys.argv[2:6])
mib, gib = size / (1024 * 1024), size / (1024 ** 3)
p, t = mib / statistics.median(plain), mib / statistics.median(tls)
print(f"plain:     {p:8.1f} MiB/s, {statistics.median(plain_cpu) / gib:6.2f} CPU s per GiB (median of {len(plain)})")
print(f"encrypted: {t:8.1f} MiB/s, {statistics.median(tls_cpu) / gib:6.2f} CPU s per GiB (median of {len(tls)})")
print(f"ratio encrypted/plain: {t / p:.2f}")
PY
