#!/usr/bin/env bash
# The real program under a virtual X display, driven like a person would: keys held
# long enough for a 50 fps poll, screenshots compared by region.
# Usage: program_e2e.sh RUN_DIR SCRIPTS_DIR SCREENSHOT_DIR CLOSE_WINDOW_TOOL
set -uo pipefail
source "$(dirname "$0")/checks.sh"
close_window=$4
start_session "$@"
setsid ./vornaly &
pid=$!

check "the full-screen question is asked" answer_box "Vornaly" Escape
window=$(wait_window "Vornaly - vornaly.art" 15)
check "the window titled 'Vornaly - vornaly.art' opens" test -n "$window"
if [ -z "$window" ]; then
    echo "$passed passed, $((failed + 1)) failed"
    exit 1
fi
geometry=$(xwininfo -id "$window" | awk '/Width/ {w=$NF} /Height/ {h=$NF} END {print w "x" h}')
check "the window is 960x960 (got $geometry)" test "$geometry" = "960x960"

# Everything below happens with the pointer over the window's centre.
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove "$cx" "$cy"

sleep 3
shot start
check "within 3 s the window shows a picture that is not black" greater "$(lit_of "$shots/start.png")" 0.001

hold_key n
sleep 2
shot new
check "N shows another picture" greater "$(difference "$shots/start.png" "$shots/new.png")" 0.3

# B leaves the view where it stands, but the automatic fitting may still be moving
# it: one wheel step turns auto mode off, so both pictures share one view. A random
# composition may be lit to white all over by its additive pictures, whatever its
# colours: then another composition (N) is tried, up to three.
for attempt in 1 2 3; do
    if [ "$attempt" -gt 1 ]; then
        hold_key a
        sleep 1
        hold_key n
    fi
    sleep 2
    xdotool click 4
    sleep 3
    shot settled
    hold_key b
    sleep 4
    shot colors
    overlap=$(shape_overlap "$shots/settled.png" "$shots/colors.png")
    changed=$(difference "$shots/settled.png" "$shots/colors.png")
    greater "$overlap" 0.5 && greater "$changed" 0.3 && break
done
check "B keeps the shape" greater "$overlap" 0.5
check "B changes the colours" greater "$changed" 0.3

# The part-count overlay sits at the top centre; it has gone once growth stopped.
top="400x40+280+30"
hold_key a
sleep 4
shot before-tab
hold_key Tab 0.3
sleep 0.3
shot after-tab
check "Tab shows the part-count overlay at the top" greater "$(difference "$shots/before-tab.png" "$shots/after-tab.png" "$top")" 0.1

sleep 4
shot idle
xdotool mousedown 1
sleep 0.4
shot help
xdotool mouseup 1
help_area="600x500+180+160"
check "holding the left button shows the title and help" greater "$(yellow_of "$shots/help.png" "$help_area")" 500
# The next frame hides them; on a busy machine it may come a little later.
for _ in 1 2 3 4 5 6 7 8; do
    sleep 0.4
    shot after-help
    greater 20 "$(yellow_of "$shots/after-help.png" "$help_area")" && break
done
check "releasing the left button hides them" greater 20 "$(yellow_of "$shots/after-help.png" "$help_area")"

hold_key a
sleep 3
shot before-wheel
for _ in 1 2 3 4 5; do
    xdotool click 5
    sleep 0.1
done
sleep 2
shot after-wheel
check "the wheel changes the picture's size" greater "$(difference "$shots/before-wheel.png" "$shots/after-wheel.png")" 0.3

xdotool keydown ctrl
for _ in $(seq 1 15); do
    xdotool click 4
    sleep 0.1
done
xdotool keyup ctrl
sleep 2
shot larger-parts
check "Ctrl and the wheel change the parts' size" greater "$(difference "$shots/after-wheel.png" "$shots/larger-parts.png")" 0.2

xdotool mousedown 3
sleep 0.2
xdotool mousemove $((cx + 120)) $((cy + 80))
sleep 0.5
shot dragging
xdotool mouseup 3
sleep 2
shot dropped
check "a right-button drag moves the picture" greater "$(difference "$shots/larger-parts.png" "$shots/dragging.png")" 0.3
check "the picture is redrawn on release" greater "$(lit_of "$shots/dropped.png")" 0.001

hold_key x 0.3
wait_exit "$pid"
check "X exits with code 0 (got $code)" test "$code" = 0

# Closing the window as a window manager would ends the program normally.
setsid ./vornaly &
pid=$!
answer_box "Vornaly" Escape
window=$(wait_window "Vornaly - vornaly.art" 15)
sleep 1
"$close_window" "$window"
wait_exit "$pid"
check "closing the window exits with code 0 (got $code)" test "$code" = 0

# A picture that cannot be loaded: one message, no frame loop, exit code 0.
broken=$(mktemp -d)
cp -r "$run_dir/pix" "$broken/pix"
printf 'not a picture' >"$broken/pix/zz-broken.png"
for file in vornaly Graphics.paq Sound.paq; do
    ln -s "$run_dir/$file" "$broken/$file"
done
cd "$broken"
setsid ./vornaly &
pid=$!
answer_box "Vornaly" Escape
sleep 1
screenshot "$(wait_window "Error" 15)" "$shots/error.png"
check "a broken picture shows an error box" test -s "$shots/error.png"
click_box_button "Error"
wait_exit "$pid"
check "after the error the program exits with code 0 (got $code)" test "$code" = 0
rm -rf "$broken"

summary
