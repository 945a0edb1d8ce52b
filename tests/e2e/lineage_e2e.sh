#!/usr/bin/env bash
# The lineage of a part and the memory guard in the real program under a virtual X
# display: a code of 2^20 parts pasted, the middle button over a lit pixel dims the
# picture but for the part and writes its address, L climbs to a larger subtree,
# Escape ends it; then, under an address-space limit set on the running program just
# above what it holds, Tab refuses the next generation with a notice and the picture
# and the program stay.
# Usage: lineage_e2e.sh RUN_DIR SCRIPTS_DIR SCREENSHOT_DIR
set -uo pipefail
source "$(dirname "$0")/checks.sh"

# Below the part count's block (the count, the code, its hint and the next generation's
# cost: down to about 130 at scale 1), which shows again while a picture is drawn again,
# and above the lineage line.
picture_area="960x650+0+150"
lineage_line="960x70+0+815"
status_line="960x34+0+892"
start_session "$@"

# Mean brightness of the picture area, 0..1.
brightness() { convert "$shots/$1.png" -crop "$picture_area" +repage -colorspace Gray -format "%[fx:mean]" info:; }
# Share of the picture between the part count's block and the lineage line that is
# bright: parts in their own colours, not dimmed ones (a fifth of their colour at most).
bright_share() {
    convert "$shots/$1.png" -crop 960x620+0+180 +repage -colorspace Gray -threshold 50% -format "%[fx:mean]" info:
}
# Pixels that differ (fuzz 10 %) between two screenshots in a region.
changed_in() {
    local a b
    a=$(mktemp --suffix=.png)
    b=$(mktemp --suffix=.png)
    convert "$shots/$1.png" -crop "$3" +repage "$a"
    convert "$shots/$2.png" -crop "$3" +repage "$b"
    compare -fuzz 10% -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1
    rm -f "$a" "$b"
}
# The picture settles within 60 s, and stands still when fewer than 20 of its pixels
# change (fuzz 10 %).
settle_seconds=60
pictures_agree() { greater 20 "$(changed_in "$1" "$2" "$picture_area")"; }

code=$(./vornaly-render --seeds 4,1,1 --generations 19 --size 64x64 --out "$shots/code.png" | sed -n 's/^code: //p')
check "vornaly-render gives a code of 2^20 parts" test -n "$code"

check "the window opens" start_program
[ -n "$window" ] || exit 1
serve_clipboard "$code"
ctrl_key v
check "the pasted code is grown and drawn" settle pasted

# A lit pixel in the middle of the picture: the brightest of a band across it.
spot=$(convert "$shots/pasted.png" -crop 400x200+280+380 +repage -colorspace Gray -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { split($0, c, "gray\\("); v = c[2] + 0; if (v > best) { best = v; x = $1; y = $2 } }
                    END { print x + 280, y + 380 }')
read -r px py <<<"$spot"
echo "clicking at $px,$py"
xdotool mousemove $((X + px)) $((Y + py))
sleep 0.5
xdotool click 2
# The lit part shows at once; the rest is drawn again dimmed, which takes a while.
check "the picture is drawn lit" settle lit
check "the middle button dims the picture" greater "$(awk -v a="$(brightness pasted)" 'BEGIN { print a * 0.6 }')" \
    "$(brightness lit)"
check "the part's address shows" greater "$(changed_in pasted lit "$lineage_line")" 300
for _ in $(seq 1 14); do
    xdotool key l
    sleep 0.6
done
check "the climbed subtree is drawn" settle climbed
check "L on the same part lights a larger subtree" greater "$(bright_share climbed)" "$(awk -v a="$(bright_share lit)" 'BEGIN { print a * 4 }')"
xdotool key Escape
check "the picture is drawn again" settle ended
check "Escape ends it: the picture is as before" greater 0.05 \
    "$(awk -v a="$(brightness pasted)" -v b="$(brightness ended)" 'BEGIN { d = a - b; print (d < 0 ? -d : d) / a }')"

# An address-space limit 16 MiB above what the program holds: the next generation
# (2^21 parts, 48 MiB) cannot be had.
size_kb=$(awk '/^VmSize:/ { print $2 }' "/proc/$pid/status")
prlimit --pid "$pid" --as=$(((size_kb + 16384) * 1024)):
hold_key Tab 0.3
sleep 2
shot refused
check "Tab under the limit says why on the status line" greater "$(changed_in ended refused "$status_line")" 200
check "the picture stays" greater 20 "$(changed_in ended refused "$picture_area")"
check "the program goes on" kill -0 "$pid"
prlimit --pid "$pid" --as=unlimited:
xdotool key x
sleep 2
check "X still ends it" bash -c "! kill -0 $pid 2>/dev/null"

summary
