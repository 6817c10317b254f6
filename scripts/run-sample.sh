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

scripts/install-deps.sh xdotool
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build build --target MWUPDEXE
program="$root/build/standalone/MWUPDEXE"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The sample site and its signed update.
site="$work/site/pub/marblewing"
mkdir -p "$site"
marker="$work/sample-update-ran"
update="$site/mwsample.exe"
cat >"$update" <<EOF
#!/bin/sh
# The sample update: it only shows that it ran.
echo "Sample update ran" >'$marker'
echo "Sample update ran"
EOF
printf 'Marblewing sample update site\n' >"$site/README.txt"
minisign -G -W -f -p "$work/sample.pub" -s "$work/sample.key" </dev/null >/dev/null
minisign -S -s "$work/sample.key" -m "$update" </dev/null >/dev/null
trusted_key=$(sed -n 2p "$work/sample.pub")

# The FTP site: ftp_site.py prints "PORT n" and serves until its standard input closes.
coproc SERVER { exec /usr/bin/python3 scripts/ftp_site.py --root "$work/site" --quiet; }
pids+=("$SERVER_PID")
read -r word port <&"${SERVER[0]}"
[ "$word" = PORT ] || { echo "the FTP site did not start" >&2; exit 1; }
echo "Sample site: ftp://127.0.0.1:$port/pub/marblewing (update mwsample.exe, signed)"

export MWUPD_SITE_HOST="127.0.0.1:$port"
export MWUPD_TRUSTED_KEY="$trusted_key"
cd "$work" # the listing file is written to the working directory

report() {
    if [ -f "$marker" ]; then
        echo "The sample update ran: $(cat "$marker")"
    else
        echo "The sample update did not run."
    fi
}

if [ -n "${DISPLAY:-}" ]; then
    echo "Opening MWUPDEXE: press Ok, choose mwsample.exe, press Ok."
    "$program"
    sleep 1
    report
    exit 0
fi

# No display: a virtual one, driven with key presses, with a screenshot of each step.
shots="$root/build/sample-run"
mkdir -p "$shots"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
echo "No display: running under Xvfb on $DISPLAY"

"$program" &
program_pid=$!
pids+=("$program_pid")

# Waits for a window whose title matches, and gives it the keyboard focus.
window=""
focus_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name "$1" 2>/dev/null | tail -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window \"$1\"" >&2; return 1; }
    xdotool windowfocus --sync "$window"
    sleep 0.3
}
# A picture of the window that has the focus.
shot() {
    import -window "$window" "$shots/$1.png"
    echo "Screenshot: $shots/$1.png"
}

focus_window "Marblewing Update Express"
shot 1-start
xdotool key alt+g shift+Tab space # the site list editor, through the "..." button
focus_window "Update Sites"
shot 2-site-editor
xdotool key Escape
focus_window "Marblewing Update Express"
xdotool key Return # Ok: fetch the listing
focus_window "127.0.0.1:$port/pub/marblewing"
shot 3-selection
xdotool key Tab space # select the update's row
sleep 0.3
shot 4-chosen
xdotool key Return # Ok: download, verify, start
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    shot 4-still-open
    kill "$program_pid"
fi
wait "$program_pid" && echo "MWUPDEXE ended with exit code 0" || echo "MWUPDEXE ended with $?"
sleep 0.5
report
