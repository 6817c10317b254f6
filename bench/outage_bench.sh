#!/bin/bash
# Lost connections on the network test kit's link (tests/net/netkit.sh: two namespaces,
# vsftpd, a 24 Mbit/s limit, a delay with vde2's wirefilter), a 50 MiB update each:
#   - a 150 s dead link at 300 ms RTT through the program's dialog with the default retry
#     budget: the update must end verified and started;
#   - a 10 s and a 20 s dead link at 40 ms RTT through the road (road_download), against
#     the same link without an outage, for silence timeouts of 15, 20 and 30 s: what each
#     outage costs over the baseline, the figures the default silence timeout is chosen from.
# Prints one line per run: the case, the timeout, the seconds the download took (from the
# road's own clock, or from the dead link's start to the program's end) and the verdict.
#
# Usage (as root, which network namespaces need): bench/outage_bench.sh [long|timeouts|all]
# (default all; about 4 minutes for long, 6 for timeouts). The programs come from the build
# in $BENCH_BUILD (default build; the kit's programs are built with MW_BUILD_BENCH).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BENCH_BUILD:-$here/../build}
kit=$here/../tests/net/netkit.sh
export MW_ROAD_DOWNLOAD=$build/tests/net/road_download
export MW_FTP_DOWNLOAD=$build/bench/ftp_download
export MW_DIALOG_DOWNLOAD=$build/bench/dialog_download
what=${1:-all}

run() { # label, then the kit's case and environment
    local label=$1 out status=0
    shift
    out=$(env "$@" 2>&1) || status=$?
    local seconds figures
    seconds=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$out" | tail -1)
    figures=$(sed -n 's/^netkit: figures //p' <<<"$out" | tail -1)
    if [ "$status" -eq 77 ]; then
        echo "$label skipped: $(grep SKIPPED <<<"$out")"
    else
        printf '%-34s seconds=%-8s %s %s\n' "$label" "${seconds:-?}" "$figures" \
            "$([ "$status" -eq 0 ] && echo verified || echo "FAILED ($status)")"
    fi
    [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || grep -v '^[<>]' <<<"$out" | tail -5 >&2
}

if [ "$what" = long ] || [ "$what" = all ]; then
    run "outage 150 s, 300 ms RTT, program" NETKIT_OUTAGE_S=150 NETKIT_DELAY_MS=150 \
        NETKIT_JITTER_MS=10 NETKIT_WAIT_S=400 "$kit" outage-program
fi
if [ "$what" = timeouts ] || [ "$what" = all ]; then
    run "no outage, 40 ms RTT" NETKIT_OUTAGE_S=0 NETKIT_DELAY_MS=20 "$kit" outage-road
    for timeout in 15 20 30; do
        for outage in 10 20; do
            run "outage $outage s, 40 ms RTT, timeout $timeout s" NETKIT_OUTAGE_S=$outage \
                NETKIT_DELAY_MS=20 MW_ROAD_TIMEOUT_S=$timeout "$kit" outage-road
        done
    done
fi
