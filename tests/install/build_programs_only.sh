#!/usr/bin/env bash
# What a build builds: scripts/build.sh and a plain CMake configuration make the programs
# and their files alone; tests and benchmarks come when asked for, and options given to
# scripts/build.sh win over its defaults. Configures into temporary folders (the builds
# themselves are left out: a stand-in cmake on PATH passes everything but --build on).
# Usage: build_programs_only.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
real_cmake=$(command -v cmake)
cat >"$tmp/bin/cmake" <<STANDIN
#!/usr/bin/env bash
[ "\${1:-}" = --build ] && exit 0
exec "$real_cmake" "\$@"
STANDIN
chmod +x "$tmp/bin/cmake"

failed=0
# expect FOLDER WHAT PATTERN...: the build graph in FOLDER has (+PATTERN) or lacks (-PATTERN)
# a target whose path matches.
expect() {
    local folder=$1 what=$2 targets pattern
    shift 2
    targets=$(ninja -C "$folder" -t targets all 2>/dev/null | sed 's/:.*//')
    for pattern in "$@"; do
        if [ "${pattern:0:1}" = + ] && ! grep -qE "${pattern:1}" <<<"$targets"; then
            echo "FAILED: $what: no target ${pattern:1}"
            failed=$((failed + 1))
        elif [ "${pattern:0:1}" = - ] && grep -qE "${pattern:1}" <<<"$targets"; then
            echo "FAILED: $what: builds $(grep -E "${pattern:1}" <<<"$targets" | head -n 3 | tr '\n' ' ')..."
            failed=$((failed + 1))
        else
            echo "ok: $what: ${pattern:0:1} ${pattern:1}"
        fi
    done
}
programs=('+^run/vornaly$' '+^run/vornaly-render$' '+^run/Graphics\.paq$')
tests='^tests/test_app_startup$'
benchmarks='^bench/bench_generation$'

configure() {
    PATH="$tmp/bin:$PATH" "$source_dir/scripts/build.sh" "$@" >"$tmp/configure.log" 2>&1 || {
        cat "$tmp/configure.log"
        echo "FAILED: scripts/build.sh $*"
        failed=$((failed + 1))
    }
}

configure "$tmp/default"
expect "$tmp/default" "scripts/build.sh" "${programs[@]}" "-$tests" "-$benchmarks"
configure "$tmp/asked" -DVORNALY_TESTS=ON -DVORNALY_BENCH=ON
expect "$tmp/asked" "scripts/build.sh with tests and benchmarks" "${programs[@]}" "+$tests" "+$benchmarks"
if cmake -S "$source_dir" -B "$tmp/plain" -G Ninja >"$tmp/configure.log" 2>&1; then
    expect "$tmp/plain" "a plain cmake configuration" "${programs[@]}" "-$tests" "-$benchmarks"
else
    cat "$tmp/configure.log"
    echo "FAILED: cmake -S $source_dir"
    failed=$((failed + 1))
fi
echo "build defaults: $failed failed"
exit $((failed != 0))
