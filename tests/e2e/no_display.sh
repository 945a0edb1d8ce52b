#!/usr/bin/env bash
# The real program started where there is no display at all: it must say so on standard
# error and end with 0 within seconds, instead of running unseen on SDL's offscreen driver.
# Usage: no_display.sh RUN_DIR
set -uo pipefail
run_dir=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
cd "$run_dir" || exit 1
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./vornaly 2>"$err" </dev/null
status=$?
cat "$err"
if [ "$status" -ne 0 ]; then
    echo "FAILED: exit status $status (124: still running after 20 s)"
    exit 1
fi
if ! grep -q "No display: set DISPLAY" "$err"; then
    echo "FAILED: standard error does not name the missing display"
    exit 1
fi
echo "ok: no display, exit 0 with the reason on standard error"
