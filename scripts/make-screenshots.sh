#!/usr/bin/env bash
# Makes the README's screenshots from the real dialogs, on a virtual display against the
# local sample site: the program's dialogs (through run-sample.sh) and the library's wizard
# (through the host program). There is no window manager, so they have no title bars.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/sample.sh

shots="$root/docs/screenshots"
mkdir -p "$shots"

rm -rf build/sample-run
env -u DISPLAY scripts/run-sample.sh
for shot in 1-start 2-site-editor 3-selection 4-chosen; do
    cp "build/sample-run/$shot.png" "$shots/mwupdexe-$shot.png"
done

cmake --build build --target MWupd mwhost
start_work_directory

start_sample_site
start_virtual_display
cd "$work"
"$root/build/host/mwhost" --update &
host_pid=$!
pids+=("$host_pid")

focus_window " Update Wizard"
shot "$shots" wizard-1-start
xdotool key Return # Next: the listing, in the FTP session dialog
sleep 2.5          # the listing, then the pause before the next page
focus_window " Update Wizard"
xdotool mousemove --window "$window" 80 124 click 1 # the first row of the list
sleep 0.3
shot "$shots" wizard-2-list
xdotool key Return # Next: download and verify
sleep 2.5
focus_window " Update Wizard"
shot "$shots" wizard-3-done
xdotool key Return # Run Setup
if wait_for_exit "$host_pid"; then
    echo "mwhost ended with exit code 0"
else
    echo "mwhost ended with $?"
fi
sleep 0.5
report_sample_run
ls -1 "$shots"
