#!/usr/bin/env bash
# Runs a command on an X server of its own: a fresh Xvfb on a display number that Xvfb
# picks itself and reports (-displayfd), so runs at the same time never share a display.
# The command runs on Qt's xcb platform; the server ends with it.
set -euo pipefail

dir=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
xvfb=$!
read -r display <"$dir/display" || true
if [ -z "${display:-}" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
