#!/usr/bin/env bash
# Peer comparison with Context Free (cfdg): wall time and peak resident memory of
# cfdg drawing bench/peer/three-rules.cfdg (a start rule and two rules that branch
# in two) at about 2^20 and 2^24 shapes, and of vornaly-render drawing a two-transform
# composition whose last generation has 2^20 and 2^24 parts, both at 960x960, each
# measured by /usr/bin/time -f '%e %M'. Prints the shape and part counts, seconds,
# peak MiB and the cfdg / vornaly ratios of time and memory.
#
# Run:   bench/peer_compare.sh [RUN_DIR]
# RUN_DIR is the build's run folder holding vornaly-render, pix/ and the packs
# (default: build/run beside this folder). The pictures go to $PEER_OUT (default: a
# new temporary folder, printed at the end). Installs Debian's contextfree and time
# packages when cfdg or /usr/bin/time is missing. The 2^24 renders take tens of
# seconds each and cfdg's about 5 GiB of memory: run it alone on the machine.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
run_dir=$(cd "${1:-$repo/build/run}" && pwd)
grammar="$here/peer/three-rules.cfdg"
out=${PEER_OUT:-$(mktemp -d)}
mkdir -p "$out"

# Two transforms: every generation doubles the parts, the first has 2.
vornaly_seeds=4,1,1
# shrink of three-rules.cfdg for 2^EXPONENT - 1 shapes: the levels above -x 0.075
# at 960x960.
cfdg_shrink() {
    case $1 in
    20) echo 0.66 ;;
    24) echo 0.71 ;;
    esac
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
command -v cfdg >/dev/null 2>&1 || missing+=(contextfree)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
if [ ! -x "$run_dir/vornaly-render" ]; then
    echo "peer_compare: no vornaly-render in $run_dir (build first, or give the run folder)" >&2
    exit 1
fi

# measure LOG CMD...: runs CMD with its output in LOG, prints "SECONDS PEAK_KIB".
measure() {
    local log=$1
    shift
    /usr/bin/time -f '%e %M' -o "$log.time" "$@" >"$log" 2>&1
    tail -n 1 "$log.time"
}

# cfdg without -q: its progress ends with the number of shapes drawn.
run_cfdg() {
    local exponent=$1 shrink=$2
    local png="$out/cfdg-2^$exponent.png" log="$out/cfdg-2^$exponent.log"
    local figures shapes
    figures=$(measure "$log" cfdg -v AAA -s 960 -x 0.075 -D "shrink=$shrink" "$grammar" "$png")
    shapes=$(tr '\r' '\n' <"$log" | grep -Eo '[0-9,]+ shapes' | tail -n 1 | grep -Eo '^[0-9,]+' | tr -d ,)
    echo "$shapes $figures"
}

# The JSON beside the picture names the parts of each generation; the last counts.
run_vornaly() {
    local exponent=$1
    local png="$out/vornaly-2^$exponent.png" log="$out/vornaly-2^$exponent.log" json="$out/vornaly-2^$exponent.json"
    local figures parts
    figures=$(cd "$run_dir" && measure "$log" ./vornaly-render --seeds "$vornaly_seeds" \
        --generations $((exponent - 1)) --out "$png" --json "$json")
    parts=$(grep -Eo '"parts": [0-9]+' "$json" | tail -n 1 | grep -Eo '[0-9]+$')
    echo "$parts $figures"
}

rows=()
for exponent in 20 24; do
    # One heavy render at a time.
    cf=$(run_cfdg "$exponent" "$(cfdg_shrink "$exponent")")
    vn=$(run_vornaly "$exponent")
    rows+=("$exponent $cf $vn")
done

printf '\n%-6s | %11s %8s %9s | %13s %8s %9s | %9s %9s\n' target "cfdg shapes" s "peak MiB" \
    "vornaly parts" s "peak MiB" "time c/v" "mem c/v"
for row in "${rows[@]}"; do
    # shellcheck disable=SC2086
    set -- $row
    awk -v e="$1" -v cs="$2" -v ct="$3" -v cm="$4" -v vs="$5" -v vt="$6" -v vm="$7" 'BEGIN {
        printf "2^%-4s | %11d %8.2f %9.0f | %13d %8.2f %9.0f | %9.2f %9.2f\n",
            e, cs, ct, cm / 1024, vs, vt, vm / 1024, (vt > 0 ? ct / vt : 0), cm / vm
    }'
done
echo
echo "cfdg: cfdg -v AAA -s 960 -x 0.075 -D shrink=S $grammar OUT.png"
echo "vornaly: ./vornaly-render --seeds $vornaly_seeds --generations G --out OUT.png (from $run_dir)"
echo "pictures and logs: $out"
