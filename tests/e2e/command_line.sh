#!/usr/bin/env bash
# Both programs' --help and --version, where there is no display at all: each answers on
# standard output alone and ends with 0 within seconds; an unknown option is named on
# standard error with a non-zero exit and nothing on standard output.
# Usage: command_line.sh RUN_DIR VERSION
set -uo pipefail
run_dir=$1
version=$2
cd "$run_dir" || exit 1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failed=0
fail() {
    echo "FAILED: $*"
    failed=$((failed + 1))
}

# run PROGRAM ARG: sets status, out and err.
run() {
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "./$1" "$2" >"$tmp/out" 2>"$tmp/err" </dev/null
    status=$?
    out=$(cat "$tmp/out")
    err=$(cat "$tmp/err")
}

# program  flag       what standard output must hold (a line, as grep -x takes it)
cases=(
    "vornaly        --version  vornaly $version"
    "vornaly-render --version  vornaly-render $version"
    "vornaly        --help     usage: vornaly .*"
    "vornaly-render --help     usage: vornaly-render .*"
    "vornaly        --help     [ ]+--version +[a-z].*"
    "vornaly-render --help     [ ]+--version +[a-z].*"
    "vornaly        --help     [ ]+X +exit"
    "vornaly-render --help     [ ]+--size WxH +[a-z].*"
)
for row in "${cases[@]}"; do
    read -r program flag expected <<<"$row"
    run "$program" "$flag"
    name="$program $flag"
    [ "$status" -eq 0 ] || fail "$name: exit status $status (124: still running after 20 s)"
    [ -z "$err" ] || fail "$name: wrote on standard error: $err"
    grep -qxE -- "$expected" <<<"$out" || fail "$name: no line '$expected' on standard output: $out"
done

for program in vornaly vornaly-render; do
    run "$program" --no-such-option
    name="$program --no-such-option"
    [ "$status" -ne 0 ] || fail "$name: exit status 0"
    [ "$status" -ne 124 ] || fail "$name: still running after 20 s"
    [ -z "$out" ] || fail "$name: wrote on standard output: $out"
    grep -q -- "'--no-such-option'" <<<"$err" || fail "$name: standard error does not name the option: $err"
done

echo "command line: $failed failed"
exit $((failed != 0))
