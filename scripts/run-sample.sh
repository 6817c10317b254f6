#!/usr/bin/env bash
# The updater's main job against a local sample update site:
#   - installs what is missing and builds MWUPDEXE into build/;
#   - makes a temporary FTP site with a sample update (a small shell script that shows that
#     it ran), signed with a minisign key made for this run;
#   - serves the site with pyftpdlib on a loopback port and points the program at it through
#     its settings (MWUPD_SITE_HOST, MWUPD_TRUSTED_KEY);
#   - opens MWUPDEXE on your display. Without a display it runs under Xvfb, goes through the
#     dialogs with synthetic key presses and saves screenshots in build/sample-run/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/sample.sh

# The virtual display, key presses and screenshots when there is no display.
scripts/install-deps.sh --tests xvfb xauth xdotool imagemagick
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build build --target MWUPDEXE
program="$root/build/standalone/MWUPDEXE"

start_work_directory

start_sample_site
cd "$work" # a scratch working directory: the program writes nothing into it

if [ -n "${DISPLAY:-}" ]; then
    echo "Opening MWUPDEXE: press Ok, choose mwsample.exe, press Ok."
    "$program"
    sleep 1
    report_sample_run
    exit 0
fi

# No display: a virtual one, driven with key presses, with a screenshot of each step.
shots="$root/build/sample-run"
mkdir -p "$shots"
start_virtual_display
"$program" &
program_pid=$!
pids+=("$program_pid")

focus_window "Marblewing Update Express"
shot "$shots" 1-start
xdotool key alt+g shift+Tab space # the site list editor, through the "..." button
focus_window "Update Sites"
shot "$shots" 2-site-editor
xdotool key Escape
focus_window "Marblewing Update Express"
xdotool key alt+g Return # from the site list, Enter is the default button Ok: the listing
focus_window "127.0.0.1:$port/pub/marblewing"
shot "$shots" 3-selection
xdotool key Down # the list has the focus: the first Down selects the update's row
sleep 0.3
shot "$shots" 4-chosen
xdotool key Return # Ok: download, verify, start
if wait_for_exit "$program_pid"; then
    echo "MWUPDEXE ended with exit code 0"
else
    echo "MWUPDEXE ended with $?"
fi
sleep 0.5
report_sample_run
