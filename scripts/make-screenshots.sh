#!/usr/bin/env bash
# Makes the README's screenshots of the program's dialogs: runs the sample job on a virtual
# display (see run-sample.sh) and keeps its pictures in docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf build/sample-run
env -u DISPLAY scripts/run-sample.sh
mkdir -p docs/screenshots
for shot in 1-start 2-site-editor 3-selection 4-chosen; do
    cp "build/sample-run/$shot.png" "docs/screenshots/mwupdexe-$shot.png"
done
ls -1 docs/screenshots/mwupdexe-*.png
