#!/usr/bin/env bash
# Soak test: the sanitizer build of Vornaly under a virtual display, driven by random
# keys, wheel turns, clicks and drags (never X) for a while, its memory sampled every
# 10 s; at the end X must close it with exit code 0.
#
#   scripts/soak.sh [SECONDS] [BUILD_FOLDER]   default: 1800 s, build-sanitize
#
# Memory (resident) is sampled at the start of every 10 s cycle, just after N (the least
# of three readings). A sample is what the program keeps plus what the cycle left:
# the pictures of the composition shown (up to five, some 6 MB each) or a large
# generation still held. So the least sample of the last third, more than 10 % above
# the least of the first third, fails the run (a leak raises every sample, the least
# too), as do a sanitizer report, an exit before the end, or an exit code other than
# 0. Prints one line per sample and a closing verdict.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1800}
build=${2:-$root/build-sanitize}
run="$build/run"
[ -x "$run/vornaly" ] || { echo "soak: no $run/vornaly: build with -DVORNALY_SANITIZE=ON first" >&2; exit 2; }

source "$root/scripts/desktop.sh"
work=$(mktemp -d)
trap 'stop_display; [ -n "${SOAK_KEEP:-}" ] || rm -rf "$work"' EXIT
start_display
export SDL_AUDIODRIVER=dummy
# Saved pictures of the soak go to its own folder.
export XDG_PICTURES_DIR="$work/pictures"
# A small quarantine keeps the resident size a measure of what the program holds.
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=16:log_path=$work/asan"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$work/ubsan"

cd "$run"
setsid ./vornaly >"$work/out.log" 2>&1 &
pid=$!
answer_box "Vornaly" Escape
window=$(wait_window "Vornaly - vornaly.art" 30) || { echo "soak: no window" >&2; exit 1; }
read -r wx wy ww wh <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}')"

# The least of the numbers given.
least() {
    printf '%s\n' "$@" | sort -n | sed -n 1p
}

rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0; }

# One random action: the program's keys but X and N, wheel turns with and without Ctrl, the
# help overlay, a right-button drag.
keys=(b a space i Tab Tab Tab s Left Right BackSpace)
act() {
    local x=$((wx + RANDOM % ww)) y=$((wy + RANDOM % wh))
    xdotool mousemove "$x" "$y"
    case $((RANDOM % 6)) in
    0 | 1) hold_key "${keys[RANDOM % ${#keys[@]}]}" 0.12 ;;
    2) xdotool click $((4 + RANDOM % 2)) ;;
    3) xdotool keydown ctrl click $((4 + RANDOM % 2)) keyup ctrl ;;
    4) xdotool mousedown 1 sleep 0.3 mouseup 1 ;;
    5) xdotool mousedown 3 mousemove_relative -- $((RANDOM % 81 - 40)) $((RANDOM % 81 - 40)) sleep 0.1 mouseup 3 ;;
    esac
}

# Every 10 s a cycle begins with N, and memory is sampled once the new composition has
# replaced the old one: grown generations come and go within a cycle, what stays from
# cycle to cycle is what the program keeps.
start=$SECONDS
samples=()
while [ $((SECONDS - start)) -lt "$seconds" ]; do
    cycle_end=$((SECONDS + 10))
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "soak: FAILED: the program ended after $((SECONDS - start)) s"
        cat "$work/out.log" "$work"/asan* "$work"/ubsan* 2>/dev/null | tail -n 40
        exit 1
    fi
    xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2))
    hold_key n 0.12
    sleep 1.5
    # The least of three readings half a second apart: a generation of the last cycle
    # still being let go is no part of what the program keeps.
    kb=$(rss)
    for _ in 1 2; do
        sleep 0.5
        next=$(rss)
        [ "$next" -lt "$kb" ] && kb=$next
    done
    samples+=("$kb")
    echo "soak: $((SECONDS - start)) s, resident $((kb / 1024)) MB"
    while [ $SECONDS -lt $cycle_end ]; do
        act
        sleep 0.$((RANDOM % 4 + 1))
    done
done

hold_key x 0.3
status=0
for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "soak: FAILED: X did not end the program"
    kill -- -"$pid" 2>/dev/null || true
    exit 1
fi
wait "$pid" || status=$?

failed=0
if [ "$status" != 0 ]; then
    echo "soak: FAILED: exit code $status"; tail -n 30 "$work/out.log"
    failed=1
fi
if compgen -G "$work/asan*" >/dev/null || compgen -G "$work/ubsan*" >/dev/null; then
    echo "soak: FAILED: sanitizer report"
    cat "$work"/asan* "$work"/ubsan* | head -n 60
    failed=1
fi
n=${#samples[@]}
if [ "$n" -ge 3 ]; then
    third=$(((n + 2) / 3))
    base=$(least "${samples[@]:0:third}")
    last=$(least "${samples[@]:n-third}")
    echo "soak: memory: least of the first third $((base / 1024)) MB, of the last third $((last / 1024)) MB"
    if [ $((last * 10)) -gt $((base * 11)) ]; then
        echo "soak: FAILED: memory grew by more than 10 %"
        failed=1
    fi
fi
[ "$failed" = 0 ] && echo "soak: passed: $((SECONDS - start)) s, $n samples, exit code 0"
exit "$failed"
