#!/usr/bin/env bash
# Favourites and the gallery in the real program under a virtual X display: F saves the
# picture with its code into Favourites beside the saved pictures, G shows the saved
# pictures as thumbnails (a file without a code among them is skipped), the arrow keys
# page, Escape closes, and a click on a thumbnail opens its picture.
# Usage: gallery_e2e.sh RUN_DIR SCRIPTS_DIR SCREENSHOT_DIR
set -uo pipefail
source "$(dirname "$0")/checks.sh"

picture_area="960x740+0+110"
pictures=$(mktemp -d)
start_session "$@"

# Waits up to 20 s for a PNG file in folder $1; prints the newest.
wait_png() {
    for _ in $(seq 1 100); do
        [ -n "$(find "$1" -maxdepth 1 -name '*.png' 2>/dev/null)" ] && break
        sleep 0.2
    done
    sleep 1
    ls -t "$1"/*.png 2>/dev/null | head -1
}
code_of_file() { identify -verbose "$1" 2>/dev/null | sed -n 's/^    Vornaly code: //p'; }
composition() { cut -d- -f1-4 <<<"$1"; }
# Clicks at the fractions $1, $2 of the window's width and height.
click_at() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove "$(awk -v x="$X" -v w="$WIDTH" -v f="$1" 'BEGIN { printf "%d", x + w * f }')" \
        "$(awk -v y="$Y" -v h="$HEIGHT" -v f="$2" 'BEGIN { printf "%d", y + h * f }')"
    sleep 0.3
    xdotool click 1
    sleep 0.5
}

check "the window opens" start_program "$pictures"
[ -n "$window" ] || exit 1
settle start

# --- S saves one picture, then F a favourite of another ---
tap s
saved=$(wait_png "$pictures/Vornaly")
check "S saves a picture" test -s "$saved"
tap n
settle second
tap f
favourite=$(wait_png "$pictures/Vornaly/Favourites")
shot favourite-notice
check "F saves a PNG into Vornaly/Favourites" test -s "$favourite"
favourite_code=$(code_of_file "$favourite")
echo "favourite: $favourite_code"
check "with the picture's code in its text chunk" grep -qE '^VN[124](-[0-9A-Z]{7})+$' <<<"$favourite_code"
check "the code is the one shown" test "$(composition "$(code_now)")" = "$(composition "$favourite_code")"
check "F leaves the saved pictures beside it alone" test "$(find "$pictures/Vornaly" -maxdepth 1 -name '*.png' | wc -l)" = 1
# A PNG without a code, older than both.
convert -size 64x64 xc:red "$pictures/Vornaly/no-code.png"
touch -d '2001-01-01' "$pictures/Vornaly/no-code.png"

# --- G shows them; the newest, the favourite, first ---
tap n
settle third
third_code=$(code_now)
tap g
sleep 3
shot gallery
check "G covers the picture with the gallery" \
    greater "$(difference "$shots/third.png" "$shots/gallery.png" "$picture_area")" 0.3
# A thin composition lights few of a thumbnail's pixels: a few hundred in each cell.
check "the first thumbnail shows" greater "$(lit_of "$shots/gallery.png" "290x250+10+40")" 0.005
check "the second thumbnail shows" greater "$(lit_of "$shots/gallery.png" "290x250+330+40")" 0.005
check "the third cell stays empty: the file without a code is skipped" \
    greater 0.01 "$(lit_of "$shots/gallery.png" "250x230+690+50")"
tap Right
shot gallery-right
# Above the notice line, where "Code copied" may still be fading.
check "a single page does not turn" greater 0.01 \
    "$(difference "$shots/gallery.png" "$shots/gallery-right.png" "960x780+0+40")"
tap Escape
settle closed
check "Escape closes the gallery on the picture as it was" greater 0.05 \
    "$(difference "$shots/third.png" "$shots/closed.png" "$picture_area")"
check "and the picture is still the third" test "$(composition "$(code_now)")" = "$(composition "$third_code")"

# --- A click on the first thumbnail opens the favourite ---
tap g
sleep 3
click_at 0.17 0.2
settle opened
opened_code=$(code_now)
echo "opened:    $opened_code"
check "a click on the favourite shows its composition" \
    test "$(composition "$opened_code")" = "$(composition "$favourite_code")"
check "with its view" test "$opened_code" = "$favourite_code"
check "the window shows what the favourite's file holds" \
    greater 0.05 "$(difference "$favourite" "$shots/opened.png" "$picture_area")"
tap BackSpace
settle back
check "Backspace goes back to the picture the gallery was opened over" \
    test "$(composition "$(code_now)")" = "$(composition "$third_code")"

quit_with_x
summary
