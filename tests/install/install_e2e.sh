#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere as a whole,
# and starts the installed program from an empty folder under a virtual X display:
# it must find its packs and pictures beside itself, open its window and draw.
# Also validates the installed desktop entry and AppStream metadata, and checks that the
# window's class is the one the desktop entry names and that the window has an icon.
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
check "window icon, manual pages, copyright and changelog installed" installed share/vornaly/vornaly-icon.png \
    share/man/man1/vornaly.1.gz share/man/man1/vornaly-render.1.gz share/doc/vornaly/copyright \
    share/doc/vornaly/changelog.Debian.gz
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
metainfo=$prefix/share/metainfo/$id.metainfo.xml
check "AppStream metadata names the licence" grep -qF '<project_license>MIT</project_license>' "$metainfo"
screenshot_under_homepage() {
    local homepage
    homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo")
    [ -n "$homepage" ] && grep -qE "<image>$homepage/[^<]+\.png</image>" "$metainfo"
}
check "AppStream metadata shows a screenshot under the homepage" screenshot_under_homepage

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
# A composition can start small and faint, and a random one can be a thin line (two
# half-turns): give each of three compositions (N between them) up to seven seconds to
# light up 1 % of the window.
lit_enough() {
    local lit
    for second in $(seq 1 21); do
        sleep 1
        screenshot "$window" "$shot" || return 1
        lit=$(convert "$shot" -colorspace Gray -threshold 6% -format "%[fx:mean]" info:)
        awk -v l="$lit" 'BEGIN { exit !(l > 0.01) }' && break
        if [ $((second % 7)) = 0 ]; then
            # Without a window manager the keyboard follows the pointer.
            xdotool mousemove --window "$window" 100 100
            xdotool key n
        fi
    done
    echo "lit fraction: $lit"
    awk -v l="$lit" 'BEGIN { exit !(l > 0.01) }'
}
check "window shows a lit picture" lit_enough
# Docks match a window to its menu entry by its class: both halves of WM_CLASS are the
# entry's StartupWMClass, which is the entry's own id.
class_matches_entry() {
    local wm_class entry_class
    wm_class=$(xprop -id "$window" WM_CLASS)
    entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$id.desktop")
    echo "$wm_class; StartupWMClass=$entry_class"
    [ "$entry_class" = "$id" ] && [ "$wm_class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ]
}
check "window class is the desktop entry's" class_matches_entry
# _NET_WM_ICON holds the icon's width, height and pixels (ARGB): they must be those of the
# installed window icon.
window_has_icon() {
    local values
    values=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON)
    echo "$values" | cut -c 1-60
    convert "$prefix/share/vornaly/vornaly-icon.png" -depth 8 rgba:"$tmp/icon.rgba" || return 1
    python3 - "$tmp/icon.rgba" "${values#*=}" <<'PY'
import sys
rgba = open(sys.argv[1], "rb").read()
values = [int(v) for v in sys.argv[2].split(",")]
argb = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2] for i in range(0, len(rgba), 4)]
sys.exit(0 if values[:2] == [64, 64] and values[2:] == argb else 1)
PY
}
check "window has the program's icon" window_has_icon
check "no error box" test -z "$(window_by_name Error)"
check "program still runs" kill -0 "$pid"
if [ $failed -ne 0 ]; then
    echo "program output:"
    cat "$tmp/program.log"
fi
echo "install test: $failed failed"
exit $((failed != 0))
