# Checks and picture measures shared by the end-to-end scripts, and the session that
# drives the program's window on a virtual display (start_session). Needs ImageMagick;
# the session also Xvfb, xdotool, x11-utils and xclip.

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

# --- The program's window on a virtual display ---

# Takes the arguments RUN_DIR SCRIPTS_DIR SCREENSHOT_DIR (as run_dir, scripts_dir and
# shots), starts a virtual display unless one answers and goes to the run folder. On
# exit, end_session runs.
start_session() {
    run_dir=$1
    scripts_dir=$2
    shots=$3
    mkdir -p "$shots"
    source "$scripts_dir/desktop.sh"
    pid=
    clip=
    window=
    trap end_session EXIT
    start_display || exit 1
    export SDL_AUDIODRIVER=dummy
    cd "$run_dir" || exit 1
}
# Ends the program (on SIGTERM it ends only between frames, and a question box on screen
# holds it: killed after a second), the clipboard's xclip (it serves until the display
# ends, which is not this script's when one was already running), the display, and the
# folder $pictures if the script made one (made writable first: a test may have taken
# the permission away).
end_session() {
    if [ -n "$pid" ] && kill -- -"$pid" 2>/dev/null; then
        sleep 1
        kill -9 -- -"$pid" 2>/dev/null
    fi
    stop_clipboard
    stop_display
    if [ -n "${pictures:-}" ]; then
        chmod -R u+w "$pictures"
        rm -rf "$pictures"
    fi
}
# Starts the program, saving into the pictures folder $1 if given, answers the
# full-screen question with No and puts the pointer over the window's centre; sets pid,
# window and the window's X, Y, WIDTH and HEIGHT. On a busy machine the box may take the
# key before it listens: asked again until the window shows. Fails without a window.
start_program() {
    setsid env ${1:+"XDG_PICTURES_DIR=$1"} ./vornaly &
    pid=$!
    window=
    for _ in 1 2 3; do
        answer_box "Vornaly" Escape
        window=$(wait_window "Vornaly - vornaly.art" 10) && break
    done
    [ -n "$window" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 2
}
shot() { screenshot "$window" "$shots/$1.png"; }
# Presses key $1 once: the engine keeps a key pressed between two frames for one
# frame, so a tap is one command however slow the frames are.
tap() {
    xdotool key "$1"
    sleep 0.5
}
# Taps key $1 with Ctrl held.
ctrl_key() {
    xdotool keydown ctrl
    sleep 0.1
    xdotool key "$1"
    sleep 0.1
    xdotool keyup ctrl
    sleep 0.3
}
# Puts text $1 on the clipboard, served by an xclip of this script's (its pid in clip)
# until the program or stop_clipboard takes it away.
serve_clipboard() {
    stop_clipboard
    printf '%s' "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    clip=$!
    sleep 0.5
}
stop_clipboard() {
    if [ -n "${clip:-}" ]; then
        kill "$clip" 2>/dev/null
    fi
    clip=
}
# The code of what is shown, through Ctrl+C and the clipboard: the clipboard is emptied
# first, and read until the program has put the code there (slow frames take a while;
# a frame that begins a generation holds keys back: asked again).
code_now() {
    local text=
    for _ in 1 2 3; do
        printf '' | xclip -selection clipboard
        ctrl_key c
        for _ in $(seq 1 50); do
            text=$(xclip -o -selection clipboard 2>/dev/null)
            [ -n "$text" ] && break 2
            sleep 0.1
        done
    done
    printf '%s\n' "$text"
}
# How long settle waits, in seconds.
settle_seconds=30
# Whether screenshots $1 and $2 (names under $shots) show the same picture: under 1 %
# of the lit pixels of $picture_area differ. A script whose picture wants another
# measure defines its own after sourcing this file.
pictures_agree() {
    greater 0.01 "$(difference "$shots/$1.png" "$shots/$2.png" "$picture_area")"
}
# Waits up to $settle_seconds for growth and fitting to stop: three screenshots a second
# apart that agree. The last one stays as $shots/$1.png.
settle() {
    local steady=0
    shot "$1-before"
    for _ in $(seq 1 "$settle_seconds"); do
        sleep 1
        shot "$1"
        if pictures_agree "$1-before" "$1"; then
            steady=$((steady + 1))
            [ "$steady" = 2 ] && return 0
        else
            steady=0
        fi
        cp "$shots/$1.png" "$shots/$1-before.png"
    done
    return 1
}
# Taps X and checks that the program exits with code 0.
quit_with_x() {
    tap x
    wait_exit "$pid"
    check "X exits with code 0 (got $code)" test "$code" = 0
}
# The last words of a script: where its screenshots are and how many checks passed;
# fails if any failed.
summary() {
    echo "screenshots: $shots"
    echo "$passed passed, $failed failed"
    [ "$failed" = 0 ]
}
