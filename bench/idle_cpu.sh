#!/usr/bin/env bash
# The window's processor time while its picture is finished and nothing happens: starts
# vornaly on a virtual display (Xvfb, so Mesa's software GL), answers the full-screen
# question with No, lets the first composition grow, draw and its overlay time out,
# then reads the process's CPU time from /proc over the given seconds (default 20) and
# prints it as a share of one core. Last, it presses N and says how long the window
# took to show a different picture, as a check that keys still answer.
# Usage: bench/idle_cpu.sh [RUN_DIR] [SECONDS]   (RUN_DIR default: build/run)
# VORNALY_RENDERER passes through (gl or cpu).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run_dir=$(cd "${1:-$here/../build/run}" && pwd)
seconds=${2:-20}
source "$here/../scripts/desktop.sh"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_display' EXIT
start_display || exit 1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cd "$run_dir"
pictures=$(mktemp -d)
XDG_PICTURES_DIR=$pictures ./vornaly &
pid=$!
answer_box "Vornaly" Escape || exit 1
window=$(wait_window "Vornaly - vornaly.art" 15) || exit 1
# Growth to 20000 parts or more, its drawing, and the part count shown 1.75 s after.
sleep 15

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" \
    'BEGIN { printf "idle: %.2f s of CPU time in %.1f s: %.1f %% of one core\n", t / hz, e - s, 100 * t / hz / (e - s) }'

# A key after the idle time: N shows a new composition.
shot() { import -window "$window" "$1" 2>/dev/null; }
shot "$pictures/before.png"
xdotool key n
pressed=$(date +%s.%N)
for _ in $(seq 1 100); do
    shot "$pictures/after.png"
    difference=$(compare -metric AE "$pictures/before.png" "$pictures/after.png" null: 2>&1 | cut -d' ' -f1)
    if [ "${difference%.*}" -gt 1000 ] 2>/dev/null; then
        awk -v p="$pressed" -v n="$(date +%s.%N)" 'BEGIN { printf "N answered: a new picture within %.2f s\n", n - p }'
        rm -rf "$pictures"
        exit 0
    fi
    sleep 0.05
done
echo "N did not change the picture within the time allowed"
rm -rf "$pictures"
exit 1
