#!/bin/bash
# The program's dialog against what bounds it: a 1 GiB signed update from a local vsftpd,
# in alternating rounds of
#   - the FTP client component alone (ftp_download),
#   - the update's digest alone (BLAKE2b-512 on one core): read from the file (page cache),
#     and of the same bytes already in memory (the file mapped, its pages faulted in first),
#   - the dialog, offscreen, driven without a person (dialog_download: Ok, the update chosen,
#     download, signature, check, start),
#   - the real program (MWUPDEXE) on an Xvfb of its own, driven by keys with xdotool.
# A download checked as it arrives cannot beat the slower of the transfer and the digest, so
# each round compares the dialog and the program with min(component, digest) of that round,
# for the digest from the file and for the digest in memory (the true floor); the medians of
# those ratios and their spread are printed beside the speeds, the CPU time per GiB of each
# (user and system, all threads), the time from the update's last byte to its start (the
# update is a script that writes the time it started), and the peak RSS of the dialog and
# the program for the 1 GiB update and for a 64 MiB one (it must not grow with the size),
# and how long the dialog's receiving and digest threads ran and waited for a core.
# Each round's line gives the machine's load average as it ended: on a shared machine the
# rounds alternate so that a change of load falls on every run alike.
# Targets: the program >= 0.95 x min(component, digest in memory) (median of the rounds);
# its CPU per GiB <= 1.5 x the digest's from the file; last byte to start <= the dialog's own
# pauses (1.5 s) + 0.1 s; peak RSS <= 45 MiB for both sizes.
#
# Usage (as root, which vsftpd needs): bench/dialog_bench.sh [rounds]   (default 5; all in the
# data connection mode $FTP_MODE, passive or active, default passive as the dialog's)
# Build the programs first, optimised (the directory may be set in $BENCH_BUILD):
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_BUILD_TESTS=OFF \
#       -DMW_BUILD_BENCH=ON
#   cmake --build build-release --target ftp_download dialog_download MWUPDEXE
# BENCH_PERF=<dir>: every run is also recorded with perf (cpu-clock samples with call graphs,
# which need no hardware counters) into <dir>/<run>-<round>.data, and each run's share per
# thread is printed at the end; those rounds are slower and are not for the targets.
# Free page reporting: a virtual machine whose kernel hands freed memory back to its host
# (/sys/module/page_reporting) pays for every page it takes again, and a download writes 1 GiB
# of new page cache; the runs that follow a deleted file by more than the reporting delay pay
# more than the ones right after it. The line "free page reporting:" says how much was handed
# back during the rounds. BENCH_HOLD_FREED_PAGES=1 raises the delay for the bench's time (and
# puts it back at the end), so that every run writes into memory the machine still holds.
# BENCH_SMOKE=1: a smoke run for the tests: one round of a 4 MiB update, nothing timed or
# compared; it fails when a run does not get every byte or the update does not start, and
# exits 77 (skipped) when the machine cannot run it (not root, a tool missing).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
smoke=${BENCH_SMOKE:-}
rounds=${1:-5}
size_mib=1024
if [ -n "$smoke" ]; then
    rounds=1
    size_mib=4
    export BENCH_DEADLINE=60
fi
# missing <what>: the bench cannot run here; a smoke run is then skipped.
missing() {
    echo "${smoke:+SKIPPED: }$*" >&2
    exit "$([ -n "$smoke" ] && echo 77 || echo 2)"
}
[ "$(id -u)" -eq 0 ] || missing "vsftpd needs root (uid $(id -u))"
perf_dir=${BENCH_PERF:-}
if [ -n "$perf_dir" ]; then
    mkdir -p "$perf_dir"
    perf_dir=$(cd "$perf_dir" && pwd)
    command -v perf >/dev/null || missing "no perf (linux-perf)"
fi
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
    [ -x "$binary" ] || missing "no $binary (build it first)"
done
# The program saves updates beside itself (its build tree is writable).
program_updates=$(dirname "$program")/updates
. "$here/lib/vsftpd.sh"
. "$here/../scripts/lib/sample.sh" # start_virtual_display, focus_window
PATH=$PATH:/usr/sbin
for tool in vsftpd minisign python3 Xvfb xdotool; do
    command -v "$tool" >/dev/null || missing "$tool is not installed (scripts/install-deps.sh)"
done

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
# Stopped by a signal, it still puts back what it changed.
trap 'exit 130' INT
trap 'exit 143' TERM

reporting=/sys/module/page_reporting/parameters
reporting_delay=
reported_kib() { cat "$reporting/reported_kib" 2>/dev/null || echo 0; }
if [ -n "${BENCH_HOLD_FREED_PAGES:-}" ] && [ -w "$reporting/page_reporting_delay_ms" ]; then
    reporting_delay=$(cat "$reporting/page_reporting_delay_ms")
    echo 3600000 >"$reporting/page_reporting_delay_ms"
    trap 'echo "$reporting_delay" >"$reporting/page_reporting_delay_ms"; cleanup' EXIT
fi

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
make_update "$update" $((size_mib * 1024 * 1024))
[ -n "$smoke" ] || make_update "$root64/pub/marblewing/bench.exe" $((64 * 1024 * 1024))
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

# value <key> <line>: the number after " key=" (or at the line's start).
value() { sed -n "s/\\(.* \\|^\\)$1=\\([-0-9.]*\\).*/\\2/p" <<<"$2"; }

# recorded <name>: the command line a run is started under: perf record into
# <dir>/<name>-<round>.data when BENCH_PERF asks for it, else nothing.
recorded() {
    [ -n "$perf_dir" ] || return 0
    echo "perf record -q -e cpu-clock -g -o $perf_dir/$1-${round:-last}.data --"
}

run_dialog() {
    (cd "$work/run" && $(recorded dialog) "$dialog" bench.exe "$marker") ||
        { echo "dialog failed" >&2; return 1; }
}

# The program on Xvfb, played as a person would with keys: Ok on the site list (Enter is its
# default button); the selection list has the focus as it opens, so the first Down selects
# the update's row; Enter is Ok. run_program.py times it and prints its line.
run_program() {
    local expected=$1
    (cd "$work/run" && DISPLAY=$xvfb_display QT_QPA_PLATFORM=xcb BENCH_WRAP="$(recorded program)" \
        python3 "$here/lib/run_program.py" \
        "$program" "$program_updates/bench.exe" "$expected" "$work/chosen" "$marker" \
        >"$work/program.out") &
    local launcher=$!
    (
        export DISPLAY=$xvfb_display
        focus_window "Marblewing Update Express" &&
            xdotool key alt+g Return &&
            focus_window "127.0.0.1:$vsftpd_port/pub/marblewing" &&
            xdotool key Down &&
            sleep 0.3 &&
            date +%s.%N >"$work/chosen" &&
            xdotool key Return
    ) >/dev/null || { kill "$launcher" 2>/dev/null; echo "program: no window" >&2; return 1; }
    wait "$launcher" || { echo "program failed: $(cat "$work/program.out")" >&2; return 1; }
    cat "$work/program.out"
}

load_before=$(cut -d" " -f1-3 /proc/loadavg)
reported_before=$(reported_kib)
serve "$root"
# One line per run and round: "<seconds> <cpu seconds>" (the digest: from the file, its CPU,
# in memory).
component_runs=()
hash_runs=()
dialog_runs=()
# The dialog's threads from the choice to the last byte: "<receiving thread on a core>
# <waiting for one> <digest's thread on a core> <waiting for one>" (seconds).
dialog_threads=()
program_runs=()
dialog_starts=()
program_starts=()
dialog_rss=0
program_rss=0
for round in $(seq "$rounds"); do
    line=$($(recorded component) "$component" "$MWUPD_SITE_HOST" /pub/marblewing bench.exe \
        "$work/out/component.bin" "$mode")
    [ "$(stat -c %s "$work/out/component.bin")" = "$size" ] || { echo "component: short file" >&2; exit 1; }
    rm -f "$work/out/component.bin"
    component_runs+=("$(value seconds "$line") $(value cpu_seconds "$line")")

    line=$($(recorded digest) "$dialog" --hash "$update")
    hash_runs+=("$(value hash_seconds "$line") $(value hash_cpu_seconds "$line") $(value memory_hash_seconds "$line")")

    line=$(run_dialog)
    [ "$(value bytes "$line")" = "$size" ] || { echo "dialog: short download: $line" >&2; exit 1; }
    dialog_runs+=("$(value seconds "$line") $(value cpu_seconds "$line")")
    dialog_threads+=("$(value receive_cpu_s "$line") $(value receive_wait_s "$line")
        $(value digest_cpu_s "$line") $(value digest_wait_s "$line")")
    dialog_starts+=("$(value last_byte_to_start "$line")")
    rss=$(value peak_rss_kib "$line")
    [ "$rss" -gt "$dialog_rss" ] && dialog_rss=$rss

    line=$(run_program "$size")
    [ "$(value bytes "$line")" = "$size" ] || { echo "program: short download: $line" >&2; exit 1; }
    program_runs+=("$(value seconds "$line") $(value cpu_seconds "$line")")
    program_starts+=("$(value last_byte_to_start "$line")")
    rss=$(value peak_rss_kib "$line")
    [ "$rss" -gt "$program_rss" ] && program_rss=$rss
    read -r hash_s hash_cpu memory_s <<<"${hash_runs[-1]}"
    echo "round $round: component ${component_runs[-1]% *} s, digest $hash_s s (in memory" \
        "$memory_s s), dialog ${dialog_runs[-1]% *} s, program ${program_runs[-1]% *} s;" \
        "CPU s: component ${component_runs[-1]#* }, digest $hash_cpu," \
        "dialog ${dialog_runs[-1]#* }, program ${program_runs[-1]#* };" \
        "last byte to start ${dialog_starts[-1]} s, ${program_starts[-1]} s;" \
        "dialog's threads on a core/waiting for one: $(printf 'receive %s/%s s, digest %s/%s s;' \
            ${dialog_threads[-1]})" \
        "load $(cut -d' ' -f1 /proc/loadavg)"
done

if [ -n "$smoke" ]; then
    echo "smoke run ($mode mode, $size bytes): the component, the digest, the dialog and the" \
        "program each got every byte, and the update started from both"
    exit 0
fi

# The same for the 64 MiB update: the peak RSS must be the same.
serve "$root64"
size64=$(stat -c %s "$root64/pub/marblewing/bench.exe")
round=64mib
dialog_rss64=$(value peak_rss_kib "$(run_dialog)")
program_rss64=$(value peak_rss_kib "$(run_program "$size64")")

echo "mode: $mode; load average before and after: $load_before / $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -r "$reporting/page_reporting_delay_ms" ]; then
    held=
    [ -z "$reporting_delay" ] || held=", held for the bench; $reporting_delay ms otherwise"
    echo "free page reporting: $(($(reported_kib) - reported_before)) KiB handed back to the" \
        "host during the runs (delay $(cat "$reporting/page_reporting_delay_ms") ms$held)"
fi
runs() { printf '%s,' "$@"; }
python3 - "$size" "$(runs "${component_runs[@]}")" "$(runs "${hash_runs[@]}")" \
    "$(runs "${dialog_runs[@]}")" "$(runs "${program_runs[@]}")" "${dialog_starts[*]}" \
    "${program_starts[*]}" "$dialog_rss" "$dialog_rss64" "$program_rss" "$program_rss64" \
    "$(runs "${dialog_threads[@]}")" <<'PY'
import statistics, sys
size = int(sys.argv[1])
comp, hashed, dlg, prog = ([[float(v) for v in run.split()] for run in a.split(",") if run]
                           for a in sys.argv[2:6])
dstart, pstart = ([float(t) for t in a.split()] for a in sys.argv[6:8])
drss, drss64, prss, prss64 = (int(v) / 1024 for v in sys.argv[8:12])
mib = size / (1024 * 1024)
gib = size / (1024 ** 3)
speed = lambda runs, at=0: [mib / r[at] for r in runs]
cpu = lambda runs, at=1: [r[at] / gib for r in runs]
c, h, m, d, p = speed(comp), speed(hashed), speed(hashed, 2), speed(dlg), speed(prog)
bound = [min(x, y) for x, y in zip(c, h)]
memory_bound = [min(x, y) for x, y in zip(c, m)]

def spread(values):
    q = statistics.quantiles(values, n=4) if len(values) > 1 else values * 3
    return f"{statistics.median(values):.2f} (quartiles {q[0]:.2f}-{q[2]:.2f}, range {min(values):.2f}-{max(values):.2f})"

def ratio(xs, ys):
    return spread([x / y for x, y in zip(xs, ys)])

n = len(comp)
print(f"component:        {statistics.median(c):8.1f} MiB/s (median of {n})")
print(f"digest:           {statistics.median(h):8.1f} MiB/s (BLAKE2b-512 alone on one core, read from the file)")
print(f"digest in memory: {statistics.median(m):8.1f} MiB/s (the same bytes mapped and faulted in)")
print(f"dialog:           {statistics.median(d):8.1f} MiB/s (offscreen)")
print(f"program:          {statistics.median(p):8.1f} MiB/s (MWUPDEXE on Xvfb)")
print(f"ratio component/digest in memory:               {ratio(c, m)}")
print(f"ratio dialog/min(component, digest):            {ratio(d, bound)}")
print(f"ratio program/min(component, digest):           {ratio(p, bound)}")
print(f"ratio dialog/min(component, digest in memory):  {ratio(d, memory_bound)}")
print(f"ratio program/min(component, digest in memory): {ratio(p, memory_bound)} (target >= 0.95)")
print(f"CPU s per GiB (medians): component {statistics.median(cpu(comp)):.2f}, digest "
      f"{statistics.median(cpu(hashed)):.2f}, dialog {statistics.median(cpu(dlg)):.2f}, "
      f"program {statistics.median(cpu(prog)):.2f}")
print(f"ratio CPU program/digest: {ratio(cpu(prog), cpu(hashed))} (target <= 1.5); "
      f"dialog/digest: {ratio(cpu(dlg), cpu(hashed))}")
threads = [[float(v) for v in run.split()] for run in sys.argv[12].split(",") if run.strip()]
column = lambda at: statistics.median(t[at] for t in threads)
print(f"dialog's threads, choice to last byte (medians): receiving {column(0):.2f} s on a core, "
      f"{column(1):.2f} s waiting for one; digest {column(2):.2f} s on a core, {column(3):.2f} s "
      f"waiting for one; the rest of the {statistics.median(r[0] for r in dlg):.2f} s they waited for work")
pauses = 1.5
print(f"last byte to start: dialog {statistics.median(dstart):.2f} s, program {statistics.median(pstart):.2f} s "
      f"(medians; target <= {pauses + 0.1:.1f} s: pauses {pauses} s + 0.1 s)")
print(f"peak RSS: dialog {drss:.1f} MiB for 1 GiB, {drss64:.1f} MiB for 64 MiB; "
      f"program {prss:.1f} MiB for 1 GiB, {prss64:.1f} MiB for 64 MiB (target <= 45 MiB)")
PY

# Each run's CPU by thread in the last round, and where the program's threads spend it.
if [ -n "$perf_dir" ]; then
    for run in component digest dialog program; do
        echo "== $run, round $rounds: samples by thread (cpu-clock)"
        perf report -i "$perf_dir/$run-$rounds.data" --stdio --no-children --sort comm 2>/dev/null |
            grep -v '^#' | grep -v '^$' | head -8
    done
    echo "== program, round $rounds: the top symbols of each thread"
    perf report -i "$perf_dir/program-$rounds.data" --stdio --no-children --sort comm,dso,sym \
        -g none --percent-limit 1.5 2>/dev/null | grep -v '^#' | grep -v '^$' | head -40
fi
