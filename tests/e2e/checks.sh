# Checks and picture measures shared by the end-to-end scripts; sourced after
# scripts/desktop.sh. Needs ImageMagick.

passed=0
failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

# Copies PNG $1 to $2, cut to region $3 if given, with faint colours lifted (each
# channel to the power 0.4), so that a faint picture is judged like a bright one.
boosted() {
    convert "$1" ${3:+-crop "$3" +repage} -evaluate pow 0.4 "$2"
}
# Fraction of the pixels of a region WxH+X+Y that differ between two PNGs (fuzz 10 %),
# taken over the pixels lit (brighter than 6 %) in either, so that a small picture
# counts as much as a large one. Without a region: the whole image.
difference() {
    local a b mask changed lit
    a=$(mktemp --suffix=.png)
    b=$(mktemp --suffix=.png)
    mask=$(mktemp --suffix=.png)
    boosted "$1" "$a" "${3:-}"
    boosted "$2" "$b" "${3:-}"
    changed=$(compare -fuzz 10% -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1)
    convert "$a" "$b" -compose Lighten -composite -colorspace Gray -threshold 6% "$mask"
    lit=$(convert "$mask" -format "%[fx:mean*w*h]" info:)
    rm -f "$a" "$b" "$mask"
    awk -v c="$changed" -v l="$lit" 'BEGIN { printf "%.4f\n", (l > 0 ? c / l : 0) }'
}
# Fraction of pixels lit in both images, over those lit in either.
shape_overlap() {
    local a b both either
    a=$(mktemp --suffix=.png)
    b=$(mktemp --suffix=.png)
    boosted "$1" "$a"
    boosted "$2" "$b"
    convert "$a" -colorspace Gray -threshold 6% "$a"
    convert "$b" -colorspace Gray -threshold 6% "$b"
    both=$(convert "$a" "$b" -compose Multiply -composite -format "%[fx:mean]" info:)
    either=$(convert "$a" "$b" -compose Lighten -composite -format "%[fx:mean]" info:)
    rm -f "$a" "$b"
    awk -v b="$both" -v e="$either" 'BEGIN { printf "%.4f\n", (e > 0 ? b / e : 0) }'
}
# Fraction of pixels brighter than 6 %, of the region $2 if given.
lit_of() {
    convert "$1" ${2:+-crop "$2" +repage} -colorspace Gray -threshold 6% -format "%[fx:mean]" info:
}
# Pixels of a region in the overlay's yellow (255, 255, 32): no palette colour has a
# blue below 40, so the picture itself never shows it.
yellow_of() {
    convert "$1" -crop "$2" +repage -fx "(r > 0.97 && g > 0.97 && b < 0.145) ? 1 : 0" -format "%[fx:mean*w*h]" info:
}
# Sets code to the exit code of the program started as $1, waiting up to 5 s, or to
# "timeout" if it runs on. (Not a command substitution: only this shell can wait.)
wait_exit() {
    code=timeout
    for _ in $(seq 1 50); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            code=$?
            return
        fi
        sleep 0.1
    done
}
greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
