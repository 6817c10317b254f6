#!/usr/bin/env bash
# The network test kit: a link between two network namespaces, joined by a veth pair, with a
# signed update site served by vsftpd on one side and the updater on the other; faults are
# injected on the link with nftables (loss, a dead link, resets) and tc tbf (a bandwidth
# limit), and a delay with jitter by vde2's wirefilter on the site's side.
# Every name is made for this run and everything is removed when it ends. Traffic stays
# inside the two namespaces (addresses of 198.18.0.0/15, the range kept for such tests).
#
# Usage: tests/net/netkit.sh <case>
#   unreachable     the site's host is unreachable through a route: the component
#                   (ftp_download) and the road (road_download) end at once with an error
#   loss            5 % loss both ways on a 4 MiB update: the road ends verified
#   outage-road     a 20 s dead link in the middle of a 50 MiB update at 24 Mbit/s: the road
#                   resumes and ends verified
#   outage-program  the same through the program's dialog (dialog_download, offscreen): the
#                   update is verified and started
#   outage-rtt      a 60 s dead link at 300 ms RTT in a 12 MiB update through the program's
#                   dialog: verified and started (about 90 s)
#   signature-reset the signature's data connection is reset once the update has arrived: the
#                   road tries it again and ends verified
#   silent-session  the link dies for 20 s right after the control connection is made, at
#                   300 ms RTT, before any byte: the road tries again and ends verified
# The programs under test: MW_FTP_DOWNLOAD, MW_ROAD_DOWNLOAD, MW_DIALOG_DOWNLOAD (as ctest
# sets them). Knobs: NETKIT_SIZE_MIB, NETKIT_RATE (tc rate), NETKIT_OUTAGE_S, NETKIT_LOSS,
# NETKIT_DELAY_MS and NETKIT_JITTER_MS (each way: the round trip is twice the delay; 0: no
# vde), NETKIT_WAIT_S (how long the client may take; 150 plus the outage), and for the road
# MWUPD_RETRY_FOR and MW_ROAD_TIMEOUT_S (its silence timeout).
# Exits 0 when the case holds, 1 when it does not, 77 (skipped) with the reason when the
# machine cannot run it (not root, no CAP_NET_ADMIN, a tool missing) or MW_NETKIT_SKIP says
# why not.
#
# This kernel has no sch_netem, and neither tc's other qdiscs nor nftables can delay
# packets: a delayed link runs through vde2 in the site's namespace instead. The veth end
# there is bridged with a tap device that a vde_switch hub serves; wirefilter joins the hub
# to a second tap device, which holds the site's address, and delays the frames both ways
# (wirefilter is fed from "sleep infinity", never through dpipe, which damages packets).
set -euo pipefail

case_name=${1:-}
case $case_name in
unreachable | loss | outage-road | outage-program | outage-rtt | signature-reset | silent-session) ;;
*)
    echo "usage: $0 unreachable|loss|outage-road|outage-program|outage-rtt|signature-reset|" \
        "silent-session" >&2
    exit 2
    ;;
esac

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

[ -z "${MW_NETKIT_SKIP:-}" ] || skip "$MW_NETKIT_SKIP"
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root with CAP_NET_ADMIN (uid $(id -u))"
PATH=$PATH:/usr/sbin:/sbin
for tool in ip nft tc vsftpd minisign setsid; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh)"
done
id ftp >/dev/null 2>&1 || skip "vsftpd needs the user ftp"
# The delay of each case (each way, with its jitter); the knobs override it.
case $case_name in
outage-rtt | silent-session) delay_ms=${NETKIT_DELAY_MS:-150} jitter_ms=${NETKIT_JITTER_MS:-10} ;;
*) delay_ms=${NETKIT_DELAY_MS:-0} jitter_ms=${NETKIT_JITTER_MS:-0} ;;
esac
if [ "$delay_ms" -gt 0 ]; then
    for tool in vde_switch wirefilter; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (vde2; scripts/install-deps.sh)"
    done
    [ -c /dev/net/tun ] || skip "a delayed link needs tap devices (/dev/net/tun)"
fi

here=$(cd "$(dirname "$0")" && pwd)
build=${MW_BUILD_DIR:-$here/../../build}
ftp_download=${MW_FTP_DOWNLOAD:-$build/bench/ftp_download}
road_download=${MW_ROAD_DOWNLOAD:-$build/tests/net/road_download}
dialog_download=${MW_DIALOG_DOWNLOAD:-$build/bench/dialog_download}

tag=mwn$$
ns_site=${tag}s
ns_user=${tag}u
site_addr=198.18.0.1
user_addr=198.18.0.2
site_port=2121
work=$(mktemp -d)
site_group=""
client_pid=""

# Every process in the kit's namespaces: vsftpd's sessions run in process groups of their
# own, and vde's programs are daemons.
kill_namespace_processes() { # signal
    local ns pids
    for ns in "$ns_site" "$ns_user"; do
        pids=$(ip netns pids "$ns" 2>/dev/null || true)
        [ -z "$pids" ] || kill "-$1" $pids 2>/dev/null || true
    done
}
namespaces_empty() {
    [ -z "$(ip netns pids "$ns_site" 2>/dev/null)$(ip netns pids "$ns_user" 2>/dev/null)" ]
}
cleanup() {
    [ -z "$client_pid" ] || kill "$client_pid" 2>/dev/null || true
    [ -z "$site_group" ] || kill -- "-$site_group" 2>/dev/null || true
    kill_namespace_processes TERM
    for _ in $(seq 20); do
        namespaces_empty && break
        sleep 0.1
    done
    kill_namespace_processes KILL
    [ -z "$site_group" ] || wait "$site_group" 2>/dev/null || true
    ip netns del "$ns_site" 2>/dev/null || true
    ip netns del "$ns_user" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The two namespaces and the link.
ip netns add "$ns_site" 2>"$work/netns.err" ||
    skip "cannot make a network namespace: $(cat "$work/netns.err")"
ip netns add "$ns_user"
ip link add "${tag}a" netns "$ns_site" type veth peer name "${tag}b" netns "$ns_user"
ip -n "$ns_user" addr add "$user_addr/30" dev "${tag}b"
for ns in "$ns_site" "$ns_user"; do
    ip -n "$ns" link set lo up
done
ip -n "$ns_site" link set "${tag}a" up
ip -n "$ns_user" link set "${tag}b" up
in_site() { ip netns exec "$ns_site" "$@"; }
in_user() { ip netns exec "$ns_user" "$@"; }

# The site's side of the link: its address on the veth end, or, delayed, behind vde:
# veth end + tap A in a bridge, tap A served by a vde_switch hub, wirefilter between the hub
# and tap B, which holds the site's address.
if [ "$delay_ms" -gt 0 ]; then
    ip -n "$ns_site" tuntap add dev "${tag}A" mode tap
    ip -n "$ns_site" tuntap add dev "${tag}B" mode tap
    ip -n "$ns_site" link add "${tag}br" type bridge
    ip -n "$ns_site" link set "${tag}a" master "${tag}br"
    ip -n "$ns_site" link set "${tag}A" master "${tag}br"
    ip -n "$ns_site" addr add "$site_addr/30" dev "${tag}B"
    for dev in "${tag}A" "${tag}B" "${tag}br"; do
        ip -n "$ns_site" link set "$dev" up
    done
    in_site vde_switch --daemon --hub --tap "${tag}A" --sock "$work/vde" \
        >"$work/vde.log" 2>&1 || fail "vde_switch did not start: $(cat "$work/vde.log")"
    for _ in $(seq 50); do
        [ -e "$work/vde/ctl" ] && break
        sleep 0.1
    done
    delay=$delay_ms
    [ "$jitter_ms" -eq 0 ] || delay=$delay_ms+$jitter_ms
    in_site setsid -f sh -c "sleep infinity | wirefilter -v '$work/vde:tap://${tag}B' \
        -d $delay >'$work/wirefilter.log' 2>&1" </dev/null >/dev/null 2>&1
    # The link carries frames once a connection attempt gets its refusal back.
    for _ in $(seq 100); do
        { in_user timeout 1 bash -c "exec 3<>/dev/tcp/$site_addr/9" 2>&1 || true; } |
            grep -q refused && break
    done
    echo "netkit: delayed link, $delay ms each way"
else
    ip -n "$ns_site" addr add "$site_addr/30" dev "${tag}a"
fi

# nftables on the updater's side: one table whose chains the faults fill.
in_user nft -f - <<NFT
table inet netkit {
    chain input { type filter hook input priority 0; policy accept; }
    chain output { type filter hook output priority 0; policy accept; }
}
NFT
dead_link() { # both ways, until link_up
    in_user nft add rule inet netkit input iifname "${tag}b" drop
    in_user nft add rule inet netkit output oifname "${tag}b" drop
}
link_up() {
    in_user nft flush chain inet netkit input
    in_user nft flush chain inet netkit output
}
lossy_link() { # percent, both ways
    in_user nft add rule inet netkit input iifname "${tag}b" numgen random mod 100 "<" "$1" drop
    in_user nft add rule inet netkit output oifname "${tag}b" numgen random mod 100 "<" "$1" drop
}
reset_new_data_connections() { # the client's connections to the passive ports get a reset
    in_user nft add rule inet netkit output oifname "${tag}b" tcp dport 30000-30999 \
        "tcp flags & (syn | ack) == syn" reject with tcp reset
}
bandwidth() { # tc rate of the site's sending side
    in_site tc qdisc add dev "${tag}a" root tbf rate "$1" burst 64kb latency 200ms
}

# The signed site: an update that writes the time it started to a marker, padded with
# random bytes, and its minisign signature, served by vsftpd in the site's namespace.
make_site() { # name, size in MiB
    local dir=$work/root/pub/marblewing
    mkdir -p "$dir" "$work/empty"
    marker=$work/started
    update_name=$1
    update=$dir/$1
    printf '#!/bin/sh\ndate +%%s.%%N >"%s"\nexit 0\n' "$marker" >"$update"
    head -c $(($2 * 1024 * 1024 - $(stat -c %s "$update"))) /dev/urandom >>"$update"
    minisign -G -W -f -p "$work/site.pub" -s "$work/site.key" </dev/null >/dev/null
    minisign -S -s "$work/site.key" -m "$update" </dev/null >/dev/null
    trusted_key=$(sed -n 2p "$work/site.pub")
    chmod 755 "$work" "$work/root" "$work/root/pub" "$dir" "$work/empty"
    chmod 644 "$dir"/*
    cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=$site_addr
listen_port=$site_port
background=NO
anonymous_enable=YES
no_anon_password=YES
anon_root=$work/root
local_enable=NO
write_enable=NO
port_enable=YES
connect_from_port_20=NO
pasv_enable=YES
pasv_min_port=30000
pasv_max_port=30999
use_sendfile=YES
secure_chroot_dir=$work/empty
seccomp_sandbox=NO
xferlog_enable=NO
# Each session stays in the site's namespace, where the trap finds it (a network namespace
# of its own would hide it from "ip netns pids").
isolate_network=NO
CONF
    setsid ip netns exec "$ns_site" vsftpd "$work/vsftpd.conf" >"$work/vsftpd.log" 2>&1 &
    site_group=$!
    for _ in $(seq 100); do
        in_user bash -c "exec 3<>/dev/tcp/$site_addr/$site_port" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "vsftpd did not start: $(cat "$work/vsftpd.log")"
}

# Waits until the file holds at least the given bytes (or the client has ended).
wait_for_bytes() { # path, bytes
    for _ in $(seq 1200); do
        [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ] && return 0
        kill -0 "$client_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The road (road_download) in the updater's namespace, in the background; its output in
# $work/client.log.
start_road() {
    in_user env ${MWUPD_RETRY_FOR:+MWUPD_RETRY_FOR=$MWUPD_RETRY_FOR} \
        ${MW_ROAD_TIMEOUT_S:+MW_ROAD_TIMEOUT_S=$MW_ROAD_TIMEOUT_S} "$road_download" \
        "$site_addr:$site_port" /pub/marblewing "$update_name" "$trusted_key" "${1:-passive}" \
        >"$work/client.log" 2>&1 &
    client_pid=$!
}
# The program's dialog (dialog_download, offscreen) against the site.
start_program() {
    mkdir -p "$work/home" "$work/run"
    (
        cd "$work/run"
        exec env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
            XDG_CONFIG_DIRS="$work/none" XDG_DATA_HOME="$work/home/.local/share" \
            QT_QPA_PLATFORM=offscreen MWUPD_SITE_HOST="$site_addr:$site_port" \
            MWUPD_TRUSTED_KEY="$trusted_key" MWUPD_FTP_MODE=passive \
            ip netns exec "$ns_user" "$dialog_download" "$update_name" "$marker"
    ) >"$work/client.log" 2>&1 &
    client_pid=$!
}
# Waits for the client (at most NETKIT_WAIT_S: a dialog whose download failed stays open)
# and gives its exit status; its output goes to ours.
finish_client() {
    local status=0 wait_s=${NETKIT_WAIT_S:-$((150 + ${NETKIT_OUTAGE_S:-20}))}
    for _ in $(seq $((wait_s * 10))); do
        kill -0 "$client_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$client_pid" 2>/dev/null; then
        echo "netkit: the client did not end within $wait_s s" >&2
        kill "$client_pid" 2>/dev/null || true
    fi
    wait "$client_pid" || status=$?
    client_pid=""
    cat "$work/client.log"
    return $status
}

run_outage() { # road|program [size MiB] [outage s]
    local size=${NETKIT_SIZE_MIB:-${2:-50}} outage=${NETKIT_OUTAGE_S:-${3:-20}}
    make_site "outage-$tag.exe" "$size"
    bandwidth "${NETKIT_RATE:-24mbit}"
    local partial
    if [ "$1" = road ]; then
        start_road
        partial=$(dirname "$road_download")/updates/$update_name
    else
        start_program
        partial=$(dirname "$dialog_download")/updates/$update_name
    fi
    # The outage begins a third of the way in.
    wait_for_bytes "$partial" $((size * 1024 * 1024 / 3)) ||
        { finish_client || true; fail "the download did not get a third of the way"; }
    echo "netkit: dead link for $outage s after $(stat -c %s "$partial") bytes"
    local began=$SECONDS
    dead_link
    sleep "$outage"
    link_up
    echo "netkit: link up"
    local restored=$SECONDS
    finish_client || fail "the $1 did not end with a verified update"
    if [ "$1" = road ]; then
        grep -q '^result=Verified ' "$work/client.log" || fail "not verified"
        grep -q '; resuming in 1 s (try 2, budget ' "$work/client.log" ||
            echo "netkit: the download finished without a resume"
    else
        [ -s "$marker" ] || fail "the update did not start"
        echo "netkit: the update started at $(cat "$marker")"
    fi
    echo "netkit: figures outage_s=$outage ended_s_after_link_up=$((SECONDS - restored))" \
        "total_s=$((SECONDS - began + 0))"
}

case $case_name in
unreachable)
    make_site "unreachable-$tag.exe" 1
    # The site's address through a route that says "unreachable": connecting fails at once.
    in_user ip route add unreachable "$site_addr/32"
    status=0
    out=$(in_user timeout 20 "$ftp_download" "$site_addr:$site_port" /pub/marblewing \
        "$update_name" "$work/out.bin" 2>&1) || status=$?
    echo "$out"
    [ "$status" -ne 124 ] || fail "ftp_download did not exit after the immediate failure"
    [ "$status" -eq 1 ] || fail "ftp_download exited $status"
    grep -q '^error 10000: ' <<<"$out" || fail "ftp_download did not report the socket error"
    # The road tries again for the budget it is given, then gives up.
    MWUPD_RETRY_FOR=3 start_road
    status=0
    for _ in $(seq 200); do
        kill -0 "$client_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$client_pid" 2>/dev/null; then
        finish_client || true
        fail "road_download did not exit after the immediate failure"
    fi
    finish_client || status=$?
    [ "$status" -eq 1 ] || fail "road_download exited $status"
    grep -q '^result=Failed error=10000 ' "$work/client.log" || fail "the road did not fail"
    grep -q '^The connection to the server failed; trying again in 1 s (try 2, ' \
        "$work/client.log" || fail "the road did not try again"
    grep -q '^No connection to the server within the retry budget (3 s without a byte)' \
        "$work/client.log" || fail "the road did not say the budget was spent"
    ;;
loss)
    make_site "loss-$tag.exe" "${NETKIT_SIZE_MIB:-4}"
    bandwidth "${NETKIT_RATE:-24mbit}"
    lossy_link "${NETKIT_LOSS:-5}"
    start_road
    finish_client || fail "the road did not end with a verified update"
    grep -q '^result=Verified ' "$work/client.log" || fail "not verified"
    ;;
outage-road) run_outage road ;;
outage-program) run_outage program ;;
outage-rtt) run_outage program 12 60 ;;
signature-reset)
    make_site "signature-$tag.exe" "${NETKIT_SIZE_MIB:-8}"
    bandwidth "${NETKIT_RATE:-24mbit}"
    start_road
    partial=$(dirname "$road_download")/updates/$update_name
    # Once the update's data connection runs, new ones (the signature's) are reset.
    wait_for_bytes "$partial" 1 || { finish_client || true; fail "the download did not start"; }
    reset_new_data_connections
    for _ in $(seq 600); do
        grep -q '^The signature transfer was cut; trying again' "$work/client.log" && break
        kill -0 "$client_pid" 2>/dev/null || break
        sleep 0.1
    done
    link_up
    finish_client || fail "the road did not end with a verified update"
    grep -q '^The signature transfer was cut; trying again in 1 s (try 2, budget ' \
        "$work/client.log" || fail "the signature's transfer was not tried again"
    grep -q '^result=Verified ' "$work/client.log" || fail "not verified"
    ;;
silent-session)
    make_site "silent-$tag.exe" "${NETKIT_SIZE_MIB:-1}"
    start_road
    # The control connection is made: the link dies before any byte of the update.
    for _ in $(seq 200); do
        in_user ss -Htn state established dst "$site_addr:$site_port" | grep -q . && break
        sleep 0.05
    done
    dead_link
    sleep "${NETKIT_OUTAGE_S:-20}"
    link_up
    finish_client || fail "the road did not end with a verified update"
    grep -q 'trying again in 1 s (try 2, budget ' "$work/client.log" ||
        fail "the session was not tried again"
    if grep -q '^Connection lost after' "$work/client.log"; then
        fail "bytes had arrived before the link died"
    fi
    grep -q '^result=Verified ' "$work/client.log" || fail "not verified"
    ;;
esac
echo "netkit: $case_name passed"
