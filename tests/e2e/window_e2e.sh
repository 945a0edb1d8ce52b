#!/usr/bin/env bash
# Composition codes in the real program under a virtual X display: copied and pasted
# through the X clipboard (xclip), saved as PNG files with the code inside (the same
# pixels as vornaly-render draws from the code), walked back and forward in the
# history, and a pictures folder that cannot be written; then the parts drawn on the
# processor: saved as shown, and a key that answers after the window idled.
# Usage: window_e2e.sh RUN_DIR SCRIPTS_DIR SCREENSHOT_DIR
set -uo pipefail
source "$(dirname "$0")/checks.sh"

# The picture without the part-count overlay at the top and the status line at the bottom.
picture_area="960x740+0+110"
status_line="960x34+0+892"
pictures=$(mktemp -d)
start_session "$@"
# The first two runs draw their parts through GL (what vornaly-render --renderer gl
# draws), the third on the processor, as the window does on any software GL.
export VORNALY_RENDERER=gl

# Draws every part afresh (Space, then Ctrl+Space back to the same colours): parts
# drawn while a generation grew keep the part size of that moment.
redraw() {
    tap space
    ctrl_key space
}
same_picture_file() { greater 0.05 "$(difference "$1" "$2" "$picture_area")"; }
same_picture() { same_picture_file "$shots/$1.png" "$shots/$2.png"; }
# A text on the status line of $2 that $1 does not have: a few hundred pixels changed
# where the picture itself stands still.
status_appears() {
    local a b changed
    a=$(mktemp --suffix=.png)
    b=$(mktemp --suffix=.png)
    convert "$shots/$1.png" -crop "$status_line" +repage "$a"
    convert "$shots/$2.png" -crop "$status_line" +repage "$b"
    changed=$(compare -fuzz 10% -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1)
    rm -f "$a" "$b"
    greater "$changed" 200
}
# The composition a code names (its seeds and pictures), without the view, which
# auto-fit may still be moving.
composition() { cut -d- -f1-4 <<<"$1"; }
saved_files() { find "$pictures/Vornaly" -name '*.png' 2>/dev/null | sort; }

# --- First run: N a few times, save the picture, copy its code, save again ---
check "the window opens" start_program "$pictures"
[ -n "$window" ] || exit 1
settle start
for _ in 1 2 3; do
    tap n
    sleep 1
done
settle grown
# S draws the picture afresh, waits for its parts and writes it.
tap s
for _ in $(seq 1 100); do
    [ -n "$(saved_files)" ] && break
    sleep 0.2
done
saved=$(saved_files | head -1)
shot saved
# The file is there once it is opened; its writing takes a moment more.
sleep 1
check "S writes a PNG into XDG_PICTURES_DIR/Vornaly" test -s "$saved"
cp "$saved" "$shots/saved-picture.png"
check "a message names the file" status_appears grown saved
check "the picture settles" settle first
copied=$(code_now)
echo "copied: $copied"
check "Ctrl+C puts the code on the clipboard" grep -qxE 'VN4(-[0-9A-Z]{7}){15}' <<<"$copied"
check "the PNG's text chunk holds the code" grep -qx "    Vornaly code: $copied" <<<"$(identify -verbose "$saved" 2>/dev/null)"
check "the file is what the window shows" same_picture_file "$saved" "$shots/first.png"
./vornaly-render --renderer gl --code "$copied" --out "$shots/render.png" >/dev/null 2>&1
check "vornaly-render --code of the code gives the same pixels" \
    test "$(compare -metric AE "$saved" "$shots/render.png" null: 2>&1)" = 0

xdotool keydown i
sleep 0.5
shot info
xdotool keyup i
check "I shows the code under the part count" greater "$(lit_of "$shots/info.png" "900x16+30+70")" 0.02

sleep 1
tap s
sleep 3
shot again
check "a second S of the picture unchanged writes no second file" test "$(saved_files | wc -l)" = 1
check "and says it is saved already" status_appears info again
# Space steps the palette: another picture, another file.
tap space
sleep 1
tap s
sleep 3
check "S after a change writes a second file" test "$(saved_files | wc -l)" = 2
check "the first file is kept as it was" cmp -s "$saved" "$shots/saved-picture.png"

# --- Tone mode: T, brighter, S; the code carries both, vornaly-render draws the same ---
tap t
check "T draws the picture anew in tone mode" settle toned
ctrl_key b
# The tone pass takes a few frames to show the brighter curve: looked for over 10 s.
brighter() { greater "$(lit_of "$shots/brighter.png" "$picture_area")" "$(lit_of "$shots/toned.png" "$picture_area")"; }
for _ in $(seq 1 10); do
    sleep 1
    shot brighter
    brighter && break
done
check "Ctrl+B in tone mode makes it brighter" brighter
tap s
for _ in $(seq 1 100); do
    [ "$(saved_files | wc -l)" = 3 ] && break
    sleep 0.2
done
sleep 1
toned_saved=$(ls -t $(saved_files) | head -1)
toned_code=$(code_now)
echo "toned:  $toned_code"
check "Ctrl+C in tone mode copies a code" grep -qxE 'VN4(-[0-9A-Z]{7}){15}' <<<"$toned_code"
check "that carries the tone mode" test "$toned_code" != "$copied"
check "the toned PNG's text chunk holds it" \
    grep -qx "    Vornaly code: $toned_code" <<<"$(identify -verbose "$toned_saved" 2>/dev/null)"
./vornaly-render --renderer gl --code "$toned_code" --out "$shots/toned-gl.png" >/dev/null 2>&1
check "vornaly-render --renderer gl of the toned code gives the same pixels" \
    test "$(compare -metric AE "$toned_saved" "$shots/toned-gl.png" null: 2>&1)" = 0
./vornaly-render --code "$toned_code" --out "$shots/toned-cpu.png" >/dev/null 2>&1
# The bounds the two renderers keep: a mean difference of at most one level, at most
# 2.5 % of the pixels (23040) more than 16 levels apart.
mean=$(compare -metric MAE "$toned_saved" "$shots/toned-cpu.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
apart=$(compare -fuzz 6.3% -metric AE "$toned_saved" "$shots/toned-cpu.png" null: 2>&1 | cut -d' ' -f1)
echo "toned, processor against the window: mean $mean of full scale, $apart pixels apart"
check "vornaly-render --code of it on the processor agrees within the renderers' bounds" \
    greater "$(awk -v m="$mean" 'BEGIN { print 1 / 255 - m }')" 0
check "with few pixels apart" greater 23040 "$apart"
tap t
check "T again leaves tone mode" settle untoned
untoned_code=$(code_now)
check "and the code is one without tone again" grep -qxE 'VN4(-[0-9A-Z]{7}){15}' <<<"$untoned_code"
check "that differs from the toned one" test "$untoned_code" != "$toned_code"
quit_with_x

# --- Second run, with a pictures folder that cannot be written ---
read_only="$pictures/read-only"
mkdir -p "$read_only"
chmod a-w "$read_only"
# Root writes into any folder it may read, but not into /sys.
[ "$(id -u)" = 0 ] && read_only=/sys
start_program "$read_only"
# While generations begin by themselves each one holds the keys back for the key delay,
# and a tap would be lost.
settle start
serve_clipboard "$copied"
check "xclip holds the code" test "$(xclip -o -selection clipboard)" = "$copied"
ctrl_key v
check "the pasted picture settles" settle pasted
check "Ctrl+V of the code shows the same picture in a second run" same_picture first pasted
check "and the same composition" test "$(composition "$(code_now)")" = "$(composition "$copied")"

serve_clipboard 'not a code'
ctrl_key v
shot refused
check "a clipboard without a code shows a message" status_appears pasted refused
check "and leaves the picture as it was" same_picture pasted refused

left_code=$(code_now)
echo "left:   $left_code"
tap n
settle grown-third
redraw
check "N settles on another picture" settle third
third_code=$(code_now)
echo "third:  $third_code"
check "N shows another picture" greater "$(difference "$shots/pasted.png" "$shots/third.png" "$picture_area")" 0.3
tap BackSpace
check "Backspace settles" settle back
check "Backspace returns to the pasted picture" same_picture pasted back
back_code=$(code_now)
echo "back:   $back_code"
check "with its composition" test "$(composition "$back_code")" = "$(composition "$left_code")"
tap Right
check "Right settles" settle forward
check "Right goes forward again" same_picture third forward
check "with its composition" test "$(composition "$(code_now)")" = "$(composition "$third_code")"
tap Left
check "Left settles" settle left
check "Left goes back as Backspace does" same_picture pasted left

sleep 3
shot before-save
tap s
# Drawn afresh, then the attempt: its message stays for 3 s.
sleep 2
shot not-saved
check "S into a folder that cannot be written shows a message" status_appears before-save not-saved
check "and writes nothing" test -z "$(find "$pictures/read-only" -type f)"
tap n
sleep 2
shot goes-on
check "the program goes on" greater "$(difference "$shots/not-saved.png" "$shots/goes-on.png" "$picture_area")" 0.3
quit_with_x

# --- Third run, the parts drawn on the processor ---
export VORNALY_RENDERER=cpu
start_program "$pictures/cpu"
settle cpu-start
for _ in 1 2; do
    tap n
    sleep 1
done
check "on the processor the picture settles" settle cpu-grown
# Nothing changes for a while: the window keeps what it shows and still answers keys.
sleep 5
shot cpu-idle
check "the window idle shows the same picture" same_picture cpu-grown cpu-idle
tap s
for _ in $(seq 1 100); do
    [ -n "$(find "$pictures/cpu/Vornaly" -name '*.png' 2>/dev/null)" ] && break
    sleep 0.2
done
sleep 2
shot cpu-saved
cpu_saved=$(find "$pictures/cpu/Vornaly" -name '*.png' 2>/dev/null | head -1)
check "S on the processor writes a PNG" test -s "$cpu_saved"
picture_of() { convert "$1" -crop "$picture_area" +repage "$2"; }
picture_of "$cpu_saved" "$shots/cpu-saved-file-area.png"
picture_of "$shots/cpu-saved.png" "$shots/cpu-saved-window-area.png"
check "the file is what the window shows, pixel for pixel" \
    test "$(compare -metric AE "$shots/cpu-saved-file-area.png" "$shots/cpu-saved-window-area.png" null: 2>&1)" = 0
cpu_code=$(code_now)
./vornaly-render --code "$cpu_code" --out "$shots/cpu-render.png" >/dev/null 2>&1
check "vornaly-render --code draws the same picture on the processor" same_picture_file "$cpu_saved" "$shots/cpu-render.png"
tap n
sleep 2
shot cpu-after-n
check "N after the idle time shows another picture" \
    greater "$(difference "$shots/cpu-idle.png" "$shots/cpu-after-n.png" "$picture_area")" 0.3
quit_with_x

summary
