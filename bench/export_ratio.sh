#!/usr/bin/env bash
# The hi-res export against ImageMagick: the whole vornaly-render of seeds 3,7,1 at SIZE
# (default 8192x8192), then ImageMagick re-encoding that same PNG at zlib level 6
# (convert out.png -define png:compression-level=6 copy.png), both timed in one run by
# /usr/bin/time. Prints each one's wall and processor time and peak memory, the ratio
# of the walls (vornaly-render / convert), vornaly-render's processor time / wall time,
# the file sizes, and how the progress line's time left moved: the largest rise of the
# time left over any earlier reading, once the bar is past 10 % (less the one second
# that the line's rounding up to whole seconds may add).
#
# Run:   bench/export_ratio.sh [RUN_DIR] [SIZE]
# RUN_DIR is the build's run folder (default: build/run beside this folder). The files
# go to $EXPORT_OUT (default: a new temporary folder, removed at the end). The progress
# line shows only on a terminal: the render runs under script(1) to have one. Run it
# alone; the load average is printed before and after.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
run_dir=$(cd "${1:-$repo/build/run}" && pwd)
size=${2:-8192x8192}
out=${EXPORT_OUT:-$(mktemp -d)}
keep=${EXPORT_OUT:+1}
mkdir -p "$out"
trap '[ -n "$keep" ] || rm -rf "$out"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# %e wall, %U user, %S system seconds, %M peak KiB.
format='%e %U %S %M'
cd "$run_dir"
script -qfec "/usr/bin/time -o '$out/render.time' -f '$format' ./vornaly-render --seeds 3,7,1 --size $size --out '$out/out.png'" \
    /dev/null >"$out/render.tty"
# ImageMagick's default policy refuses pictures over 128 megapixels (16384x16384 is
# 256): the render's figures are printed alone then.
if ! /usr/bin/time -o "$out/convert.time" -f "$format" convert "$out/out.png" -define png:compression-level=6 \
    "$out/copy.png"; then
    echo "0 0 0 0" >"$out/convert.time"
    : >"$out/copy.png"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

read -r rw ru rs rm <"$out/render.time"
read -r cw cu cs cm <"$out/convert.time"
awk -v rw="$rw" -v ru="$ru" -v rs="$rs" -v rm="$rm" -v cw="$cw" -v cu="$cu" -v cs="$cs" -v cm="$cm" \
    -v rsize="$(stat -c %s "$out/out.png")" -v csize="$(stat -c %s "$out/copy.png")" -v size="$size" 'BEGIN {
    printf "vornaly-render %s: %.2f s wall, %.2f s processor, %.0f MiB peak, %d bytes\n", size, rw, ru + rs, rm / 1024, rsize
    if (cw > 0) {
        printf "convert re-encode:  %.2f s wall, %.2f s processor, %.0f MiB peak, %d bytes\n", cw, cu + cs, cm / 1024, csize
        printf "ratio (vornaly-render / convert wall): %.2f\n", rw / cw
    }
    printf "vornaly-render processor / wall: %.2f\n", (ru + rs) / rw
}'
# The progress line's readings: percentage and seconds left, redrawn after '\r'.
tr '\r' '\n' <"$out/render.tty" | awk '
function seconds(line,   m, s) {
    if (match(line, /[0-9]+ min [0-9]+ s left/)) {
        split(substr(line, RSTART, RLENGTH), m, " ")
        return m[1] * 60 + m[3]
    }
    if (match(line, /[0-9]+ s left/)) {
        split(substr(line, RSTART, RLENGTH), s, " ")
        return s[1]
    }
    return -1
}
/%/ {
    match($0, /[0-9]+%/)
    percent = substr($0, RSTART, RLENGTH - 1) + 0
    left = seconds($0)
    if (left < 0) next
    readings++
    if (first == "") first = left
    # The line rounds the time left up to whole seconds: a rise of one second is the
    # rounding, not the estimate.
    if (percent > 10 && low != "" && low > 0 && (left - 1) / low - 1 > rise) rise = (left - 1) / low - 1
    if (percent > 10 && (low == "" || left < low)) low = left
}
END {
    printf "progress: %d readings, first time left %s s, largest rise after 10%%: %.0f %%\n", readings, first, rise * 100
}'
