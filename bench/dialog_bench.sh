#!/bin/bash
# The program's dialog against what bounds it: a 1 GiB signed update from a local vsftpd,
# in alternating rounds of
#   - the FTP client component alone (ftp_download),
#   - the update's digest alone (BLAKE2b-512 on one core, from the page cache),
#   - the dialog, offscreen, driven without a person (dialog_download: Ok, the update chosen,
#     download, signature, check, start),
#   - the real program (MWUPDEXE) on an Xvfb of its own, driven by keys with xdotool.
# A download checked as it arrives cannot beat the slower of the transfer and the digest, so
# each round compares the dialog and the program with min(component, digest) of that round;
# the medians of those ratios and their spread are printed beside the speeds, the time from
# the update's last byte to its start (the update is a script that writes the time it
# started), and the peak RSS of the dialog and the program for the 1 GiB update and for a
# 64 MiB one (it must not grow with the size).
# Targets: dialog and program each >= 0.97 x min(component, digest) (median of the rounds);
# last byte to start <= the dialog's own pauses (1.5 s) + 0.2 s; peak RSS <= 45 MiB for both
# sizes.
#
# Usage (as root, which vsftpd needs): bench/dialog_bench.sh [rounds]   (default 5; all in the
# data connection mode $FTP_MODE, passive or active, default passive as the dialog's)
# Build the programs first, optimised (the directory may be set in $BENCH_BUILD):
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_BUILD_TESTS=OFF
#   cmake --build build-release --target ftp_download dialog_download MWUPDEXE
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-5}
mode=${FTP_MODE:-passive}
case $mode in
active | passive) ;;
*) echo "FTP_MODE must be active or passive" >&2; exit 2 ;;
esac
export MWUPD_FTP_MODE=$mode
build=${BENCH_BUILD:-$here/../build-release}
component=$build/bench/ftp_download
dialog=$build/bench/dialog_download
program=$build/standalone/MWUPDEXE
for binary in "$component" "$dialog" "$program"; do
    [ -x "$binary" ] || { echo "no $binary (build it first)" >&2; exit 2; }
done
# The program saves updates beside itself (its build tree is writable).
program_updates=$(dirname "$program")/updates
. "$here/lib/vsftpd.sh"
. "$here/../scripts/lib/sample.sh" # start_virtual_display, focus_window
command -v minisign python3 Xvfb xdotool >/dev/null

work=$(mktemp -d /tmp/dialog_bench.XXXXXX)
pids=()
cleanup() {
    stop_vsftpd
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

marker=$work/started
# make_update <file> <size>: a script that notes when it started, padded with random bytes
# to <size>, signed by the key made for this run.
make_update() {
    printf '#!/bin/sh\ndate +%%s.%%N >"%s"\nexit 0\n' "$marker" >"$1"
    head -c $(($2 - $(stat -c %s "$1"))) /dev/urandom >>"$1"
    minisign -S -s "$work/bench.key" -m "$1" >/dev/null </dev/null
}
minisign -G -W -f -p "$work/bench.pub" -s "$work/bench.key" >/dev/null
# Two sites, one update each (the program's keys choose the first row).
root=$work/root
root64=$work/root64
mkdir -p "$root/pub/marblewing" "$root64/pub/marblewing" "$work/out" "$work/run"
update=$root/pub/marblewing/bench.exe
make_update "$update" $((1024 * 1024 * 1024))
make_update "$root64/pub/marblewing/bench.exe" $((64 * 1024 * 1024))
chmod -R a+rX "$root" "$root64"
size=$(stat -c %s "$update")

MWUPD_TRUSTED_KEY=$(sed -n 2p "$work/bench.pub")
export MWUPD_TRUSTED_KEY
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_virtual_display >/dev/null
xvfb_display=$DISPLAY

serve() {
    stop_vsftpd
    start_vsftpd "$work" "$1"
    export MWUPD_SITE_HOST=127.0.0.1:$vsftpd_port
}

value() { sed -n "s/.*$1=\\([-0-9.]*\\).*/\\1/p" <<<"$2"; }

run_dialog() {
    (cd "$work/run" && "$dialog" bench.exe "$marker") || { echo "dialog failed" >&2; return 1; }
}

# The program on Xvfb, played as a person would with keys: Ok on the site list, the first
# row, Ok. run_program.py times it and prints its line.
run_program() {
    local expected=$1
    (cd "$work/run" && DISPLAY=$xvfb_display QT_QPA_PLATFORM=xcb python3 "$here/lib/run_program.py" \
        "$program" "$program_updates/bench.exe" "$expected" "$work/chosen" "$marker" \
        >"$work/program.out") &
    local launcher=$!
    (
        export DISPLAY=$xvfb_display
        focus_window "Marblewing Update Express" &&
            xdotool key alt+g Return &&
            focus_window "127.0.0.1:$vsftpd_port/pub/marblewing" &&
            xdotool key Tab space &&
            sleep 0.3 &&
            date +%s.%N >"$work/chosen" &&
            xdotool key Return
    ) >/dev/null || { kill "$launcher" 2>/dev/null; echo "program: no window" >&2; return 1; }
    wait "$launcher" || { echo "program failed: $(cat "$work/program.out")" >&2; return 1; }
    cat "$work/program.out"
}

load_before=$(cut -d" " -f1-3 /proc/loadavg)
serve "$root"
component_times=()
hash_times=()
dialog_times=()
program_times=()
dialog_starts=()
program_starts=()
dialog_rss=0
program_rss=0
for round in $(seq "$rounds"); do
    line=$("$component" "$MWUPD_SITE_HOST" /pub/marblewing bench.exe "$work/out/component.bin" "$mode")
    [ "$(stat -c %s "$work/out/component.bin")" = "$size" ] || { echo "component: short file" >&2; exit 1; }
    rm -f "$work/out/component.bin"
    component_times+=("$(value seconds "$line")")

    hash_times+=("$(value hash_seconds "$("$dialog" --hash "$update")")")

    line=$(run_dialog)
    [ "$(value bytes "$line")" = "$size" ] || { echo "dialog: short download: $line" >&2; exit 1; }
    dialog_times+=("$(value seconds "$line")")
    dialog_starts+=("$(value last_byte_to_start "$line")")
    rss=$(value peak_rss_kib "$line")
    [ "$rss" -gt "$dialog_rss" ] && dialog_rss=$rss

    line=$(run_program "$size")
    [ "$(value bytes "$line")" = "$size" ] || { echo "program: short download: $line" >&2; exit 1; }
    program_times+=("$(value seconds "$line")")
    program_starts+=("$(value last_byte_to_start "$line")")
    rss=$(value peak_rss_kib "$line")
    [ "$rss" -gt "$program_rss" ] && program_rss=$rss
    echo "round $round: component ${component_times[-1]} s, digest ${hash_times[-1]} s," \
        "dialog ${dialog_times[-1]} s, program ${program_times[-1]} s;" \
        "last byte to start ${dialog_starts[-1]} s, ${program_starts[-1]} s"
done

# The same for the 64 MiB update: the peak RSS must be the same.
serve "$root64"
size64=$(stat -c %s "$root64/pub/marblewing/bench.exe")
dialog_rss64=$(value peak_rss_kib "$(run_dialog)")
program_rss64=$(value peak_rss_kib "$(run_program "$size64")")

echo "mode: $mode; load average before and after: $load_before / $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$size" "${component_times[*]}" "${hash_times[*]}" "${dialog_times[*]}" \
    "${program_times[*]}" "${dialog_starts[*]}" "${program_starts[*]}" \
    "$dialog_rss" "$dialog_rss64" "$program_rss" "$program_rss64" <<'PY'
import statistics, sys
size = int(sys.argv[1])
comp, hashed, dlg, prog, dstart, pstart = ([float(t) for t in a.split()] for a in sys.argv[2:8])
drss, drss64, prss, prss64 = (int(v) / 1024 for v in sys.argv[8:12])
mib = size / (1024 * 1024)
speed = lambda times: [mib / t for t in times]
c, h, d, p = speed(comp), speed(hashed), speed(dlg), speed(prog)
bound = [min(x, y) for x, y in zip(c, h)]

def spread(values):
    q = statistics.quantiles(values, n=4) if len(values) > 1 else values * 3
    return f"{statistics.median(values):.2f} (quartiles {q[0]:.2f}-{q[2]:.2f}, range {min(values):.2f}-{max(values):.2f})"

n = len(comp)
print(f"component: {statistics.median(c):8.1f} MiB/s (median of {n})")
print(f"digest:    {statistics.median(h):8.1f} MiB/s (BLAKE2b-512 alone on one core)")
print(f"dialog:    {statistics.median(d):8.1f} MiB/s (offscreen)")
print(f"program:   {statistics.median(p):8.1f} MiB/s (MWUPDEXE on Xvfb)")
print(f"ratio component/digest:              {spread([x / y for x, y in zip(c, h)])}")
print(f"ratio dialog/min(component, digest):  {spread([x / y for x, y in zip(d, bound)])} (target >= 0.97)")
print(f"ratio program/min(component, digest): {spread([x / y for x, y in zip(p, bound)])} (target >= 0.97)")
pauses = 1.5
print(f"last byte to start: dialog {statistics.median(dstart):.2f} s, program {statistics.median(pstart):.2f} s "
      f"(medians; target <= {pauses + 0.2:.1f} s: pauses {pauses} s + 0.2 s)")
print(f"peak RSS: dialog {drss:.1f} MiB for 1 GiB, {drss64:.1f} MiB for 64 MiB; "
      f"program {prss:.1f} MiB for 1 GiB, {prss64:.1f} MiB for 64 MiB (target <= 45 MiB)")
PY
