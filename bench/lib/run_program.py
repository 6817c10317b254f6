#!/usr/bin/env python3
"""One run of the program for dialog_bench.sh, while the script plays the user with keys.

Usage: run_program.py <program> <update file> <size> <chosen-at file> <start marker>
(BENCH_DEADLINE: the seconds it may take, default 300; BENCH_WRAP: a command line the
program is started under, such as a perf record)

Starts the program, watches the update file grow until it holds <size> bytes (the last
byte's time), waits for the program to end and for the update to write its start time to
<start marker>. <chosen-at file> holds the time the user chose the update (written by the
script just before the key press). Prints one line:
    bytes=<n> seconds=<s> last_byte_to_start=<s> peak_rss_kib=<k> cpu_seconds=<s> exit=<code>
seconds runs from the choice to the last byte, as dialog_download reports it; cpu_seconds is
the program's user and system time.
"""
import os
import shlex
import subprocess
import sys
import time

program, update, size, chosen_file, marker = sys.argv[1:6]
size = int(size)
for stale in (update, marker):
    if os.path.exists(stale):
        os.remove(stale)

child = subprocess.Popen(shlex.split(os.environ.get("BENCH_WRAP", "")) + [program])
last_byte = None
got = 0
deadline = time.time() + float(os.environ.get("BENCH_DEADLINE", "300"))
while True:
    pid, status, usage = os.wait4(child.pid, os.WNOHANG)
    if pid:
        break
    if time.time() > deadline:
        child.kill()
    if last_byte is None:
        try:
            got = os.stat(update).st_size
            if got >= size:
                last_byte = time.time()
        except FileNotFoundError:
            pass
        time.sleep(0.002)  # the last byte's time to within a few milliseconds
    else:
        time.sleep(0.02)

started = None
for _ in range(200):
    try:
        with open(marker) as f:
            started = float(f.read().strip() or "nan")
        break
    except (FileNotFoundError, ValueError):
        time.sleep(0.05)
with open(chosen_file) as f:
    chosen = float(f.read().strip())
if os.path.exists(update):
    os.remove(update)  # the next round downloads it again

code = os.waitstatus_to_exitcode(status)
seconds = last_byte - chosen if last_byte else -1.0
to_start = started - last_byte if started and last_byte else -1.0
print(f"bytes={got} seconds={seconds:.3f} last_byte_to_start={to_start:.3f} "
      f"peak_rss_kib={usage.ru_maxrss} cpu_seconds={usage.ru_utime + usage.ru_stime:.3f} "
      f"exit={code}")
sys.exit(0 if code == 0 and last_byte and started else 1)
