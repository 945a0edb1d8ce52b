#!/usr/bin/env bash
# The grid of variations in the real program under a virtual X display: V shows nine
# cells, each lit once drawn; a click on a cell takes that variation (another code,
# which vornaly-render draws as the window saves it), and the grid shows again around
# it; Escape leaves the grid, Backspace returns to the picture before.
# Usage: variations_e2e.sh RUN_DIR SCRIPTS_DIR SCREENSHOT_DIR
set -uo pipefail
source "$(dirname "$0")/checks.sh"

# The picture without the part-count overlay at the top and the status line at the bottom.
picture_area="960x740+0+110"
# The grid of a 960x960 window: cells a third of it, each picture 302 pixels a side,
# 9 from its third's left and at its top, its label under it. The regions are a band
# across the middle of each picture, 4 pixels off its sides, below the top row's
# upper part and above the status line (from 892 down), whose notices cross the
# bottom row.
cell_region() { echo "288x80+$(($1 % 3 * 320 + 16))+$(($1 / 3 * 320 + 168))"; }
# The middle cell's label, "this picture", in the overlay's yellow.
middle_label="296x26+332+616"
# The slot taken: the first, top left.
chosen=0
pictures=$(mktemp -d)
start_session "$@"
settle_seconds=60

grid_shows() { greater "$(yellow_of "$shots/$1.png" "$middle_label")" 20; }
# Share of a cell's pixels brighter than 30 %: the picture under the grid's panel shows
# at a quarter of its brightness at most, so only a cell's own picture counts.
cell_lit() {
    convert "$shots/$1.png" -crop "$(cell_region "$2")" +repage -colorspace Gray -threshold 30% -format "%[fx:mean]" info:
}
# Cells that show a picture in screenshot $1.
lit_cells() {
    local slot count=0
    for slot in $(seq 0 8); do
        greater "$(cell_lit "$1" "$slot")" 0.002 && count=$((count + 1))
    done
    echo "$count"
}
# Waits up to 90 s for all nine cells of the grid to show a picture, as screenshot $1.
nine_cells() {
    for _ in $(seq 1 180); do
        shot "$1"
        [ "$(lit_cells "$1")" = 9 ] && return 0
        sleep 0.5
    done
    echo "cells lit: $(lit_cells "$1")"
    return 1
}
# Presses $1 until the grid shows ($2 = yes) or not ($2 = no), up to three times, with
# 5 s for each; the last screenshot stays as $shots/$3.png.
grid_key() {
    for _ in 1 2 3; do
        tap "$1"
        for _ in $(seq 1 10); do
            shot "$3"
            if grid_shows "$3"; then
                [ "$2" = yes ] && return 0
            else
                [ "$2" = no ] && return 0
            fi
            sleep 0.5
        done
    done
    return 1
}
# Fraction of the lit pixels that differ between cell $2 of screenshot $1 and cell $4 of $3.
cell_difference() {
    convert "$shots/$1.png" -crop "$(cell_region "$2")" +repage "$shots/cell-a.png"
    convert "$shots/$3.png" -crop "$(cell_region "$4")" +repage "$shots/cell-b.png"
    difference "$shots/cell-a.png" "$shots/cell-b.png"
}

check "the window opens" start_program "$pictures"
[ -n "$window" ] || exit 1
check "the window is 960x960, as the cell regions take it" test "${WIDTH}x$HEIGHT" = 960x960
# A composition of its own rather than the random first one, whose growth may take
# longer than the waits here on a busy machine.
code=$(./vornaly-render --seeds 3,7,1 --size 64x64 --out "$shots/code.png" | sed -n 's/^code: //p')
check "vornaly-render gives a code" test -n "$code"
settle start
serve_clipboard "$code"
ctrl_key v
check "the pasted picture settles" settle parent
stop_clipboard
parent=$(code_now)
echo "parent: $parent"
check "Ctrl+C gives the parent's code" test -n "$parent"

# --- V: nine cells, the middle one the picture, each drawn as it arrives ---
check "V shows the grid" grid_key v yes grid-opened
check "all nine cells of the grid show a picture" nine_cells grid

# --- A click on a cell other than the middle takes that variation ---
click_x=$((X + chosen % 3 * 320 + 160))
click_y=$((Y + chosen / 3 * 320 + 150))
taken=
for _ in 1 2 3; do
    xdotool mousemove "$click_x" "$click_y" click 1
    sleep 1
    taken=$(code_now)
    [ -n "$taken" ] && [ "$taken" != "$parent" ] && break
done
echo "taken:  $taken"
check "a click on a cell takes another composition" test "$taken" != "$parent"
check "the grid shows again, its nine cells lit" nine_cells regrid
taken_cell=$(cell_difference grid "$chosen" regrid 4)
echo "the middle cell against the cell clicked: $taken_cell of the lit pixels differ"
check "the grid's middle cell is the variation taken" greater 0.05 "$taken_cell"
xdotool mousemove $((X + 480)) $((Y + 480))

# --- Escape leaves the grid; the variation taken is drawn, saved and rendered ---
check "Escape leaves the grid" grid_key Escape no grid-left
check "the variation taken settles" settle child
child=$(code_now)
echo "child:  $child"
check "its code is a VN3 code" grep -qE '^VN3(-[0-9A-Z]{1,12})+$' <<<"$child"
check "other than the parent's" test "$child" != "$parent"
tap s
saved=
for _ in $(seq 1 150); do
    saved=$(find "$pictures/Vornaly" -name '*.png' 2>/dev/null | head -1)
    [ -n "$saved" ] && break
    sleep 0.2
done
# The file is there once it is opened; its writing takes a moment more.
sleep 2
check "S writes a PNG" test -s "$saved"
cp "$saved" "$shots/child-saved.png" 2>/dev/null
check "the PNG's text chunk holds the variation's code" \
    grep -qx "    Vornaly code: $child" <<<"$(identify -verbose "$saved" 2>/dev/null)"
size=$(identify -format "%wx%h" "$saved" 2>/dev/null)
./vornaly-render --code "$child" --size "$size" --out "$shots/child-render.png" >/dev/null 2>&1
shown=$(difference "$saved" "$shots/child-render.png" "$picture_area")
echo "saved against vornaly-render --code at $size: $shown of the lit pixels differ"
check "vornaly-render --code draws the variation as the window saved it" greater 0.05 "$shown"
check "the window shows what it saved" greater 0.05 "$(difference "$saved" "$shots/child.png" "$picture_area")"

# --- V again: the grid around the variation ---
check "V shows the grid again" grid_key v yes grid-again-opened
check "around the variation, nine cells lit" nine_cells grid-again
check "its middle cell is the variation" greater 0.05 "$(cell_difference regrid 4 grid-again 4)"
check "Escape leaves it" grid_key Escape no grid-again-left

# --- Backspace: back to the parent ---
settle before-back
tap BackSpace
check "Backspace settles" settle back
back=$(code_now)
echo "back:   $back"
check "Backspace returns to the parent's code" test "$back" = "$parent"
check "and to its picture" greater 0.05 "$(difference "$shots/parent.png" "$shots/back.png" "$picture_area")"

quit_with_x

summary
