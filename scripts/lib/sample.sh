# Shared by run-sample.sh and make-screenshots.sh (sourced, not run): a temporary signed
# sample update site, a virtual display, and window helpers for driving the dialogs.
# Needs: root (the checkout).

# A temporary directory (work) and a list of processes (pids), both gone on exit.
start_work_directory() {
    work=$(mktemp -d)
    pids=()
    trap end_work_directory EXIT
}
end_work_directory() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

# The sample site and its signed update, served by pyftpdlib on a loopback port. Sets
# port and marker, and points the updater at the site through its settings.
start_sample_site() {
    local site="$work/site/pub/marblewing"
    mkdir -p "$site"
    marker="$work/sample-update-ran"
    local update="$site/mwsample.exe"
    cat >"$update" <<SCRIPT
#!/bin/sh
# The sample update: it only shows that it ran.
echo "Sample update ran" >'$marker'
echo "Sample update ran"
SCRIPT
    printf 'Marblewing sample update site\n' >"$site/README.txt"
    minisign -G -W -f -p "$work/sample.pub" -s "$work/sample.key" </dev/null >/dev/null
    minisign -S -s "$work/sample.key" -m "$update" </dev/null >/dev/null

    # ftp_site.py prints "PORT n" and serves until its standard input closes.
    coproc SERVER { exec /usr/bin/python3 "$root/scripts/ftp_site.py" --root "$work/site" --quiet; }
    pids+=("$SERVER_PID")
    local word
    read -r word port <&"${SERVER[0]}"
    [ "$word" = PORT ] || { echo "the FTP site did not start" >&2; exit 1; }
    echo "Sample site: ftp://127.0.0.1:$port/pub/marblewing (update mwsample.exe, signed)"

    export MWUPD_SITE_HOST="127.0.0.1:$port"
    MWUPD_TRUSTED_KEY=$(sed -n 2p "$work/sample.pub")
    export MWUPD_TRUSTED_KEY
}

report_sample_run() {
    if [ -f "$marker" ]; then
        echo "The sample update ran: $(cat "$marker")"
        rm -f "$marker"
    else
        echo "The sample update did not run."
    fi
}

# A virtual display (Xvfb) for this run; sets DISPLAY.
start_virtual_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=("$!")
    exec 3>&-
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(cat "$work/display")"
    echo "Running under Xvfb on $DISPLAY"
}

# Waits for a window whose title matches, and gives it the keyboard focus; sets window.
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

# A picture of the focused window: shot <directory> <name>.
shot() {
    import -window "$window" "$1/$2.png"
    echo "Screenshot: $1/$2.png"
}

# Waits up to ten seconds for a process to end, then ends it; gives its exit code.
wait_for_exit() {
    local pid=$1
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill "$pid"
    local code=0
    wait "$pid" || code=$?
    return $code
}
