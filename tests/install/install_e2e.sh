#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere as a whole,
# and starts the installed program from an empty folder under a virtual X display:
# it must find its packs and pictures beside itself, open its window and draw.
# Also validates the installed desktop entry and AppStream metadata.
# Usage: install_e2e.sh BUILD_DIR SCRIPTS_DIR SCREENSHOT_DIR
set -uo pipefail
build=$1
scripts_dir=$2
shots=$3
mkdir -p "$shots"
source "$scripts_dir/desktop.sh"

failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

tmp=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    stop_display
    rm -rf "$tmp"
}
trap cleanup EXIT

if ! cmake --install "$build" --prefix "$tmp/first" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAILED: cmake --install"
    exit 1
fi
# A prefix moved as a whole still works: nothing may depend on where it was installed.
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved
id=art.vornaly.Vornaly

installed() {
    local missing=0 file
    for file in "$@"; do
        if [ ! -s "$prefix/$file" ]; then
            echo "missing: $file"
            missing=1
        fi
    done
    return $missing
}
check "programs, packs, pictures and licence installed" installed bin/vornaly bin/vornaly-render \
    share/vornaly/Graphics.paq share/vornaly/Sound.paq share/vornaly/LICENSE-DejaVu.txt share/vornaly/pix/glow.png
icons=()
for size in 16 32 48 64 128 256; do
    icons+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
check "icon in several sizes" installed "${icons[@]}"
icon_is_square() {
    [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/48x48/apps/$id.png")" = 48x48 ]
}
check "icon has the size its folder says" icon_is_square
check "desktop entry validates" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "AppStream metadata validates" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

start_display || exit 1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# An empty working folder and an empty user folder: everything comes from the prefix.
mkdir -p "$tmp/elsewhere" "$tmp/data"
cd "$tmp/elsewhere" || exit 1
XDG_DATA_HOME=$tmp/data setsid "$prefix/bin/vornaly" >"$tmp/program.log" 2>&1 &
pid=$!
check "question answered" answer_box "Vornaly" Escape
window=$(wait_window "Vornaly - vornaly.art" 15)
check "window opens" test -n "$window"
shot=$shots/installed.png
# A composition can start small and faint: give it up to ten seconds to light up 1 % of
# the window.
lit_enough() {
    local lit
    for _ in $(seq 1 10); do
        sleep 1
        screenshot "$window" "$shot" || return 1
        lit=$(convert "$shot" -colorspace Gray -threshold 6% -format "%[fx:mean]" info:)
        awk -v l="$lit" 'BEGIN { exit !(l > 0.01) }' && break
    done
    echo "lit fraction: $lit"
    awk -v l="$lit" 'BEGIN { exit !(l > 0.01) }'
}
check "window shows a lit picture" lit_enough
check "no error box" test -z "$(window_by_name Error)"
check "program still runs" kill -0 "$pid"
if [ $failed -ne 0 ]; then
    echo "program output:"
    cat "$tmp/program.log"
fi
echo "install test: $failed failed"
exit $((failed != 0))
