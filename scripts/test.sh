#!/usr/bin/env bash
# Sets everything up, checks the formatting, builds and runs every test: the normal build,
# the sanitizer build (ASan + UBSan) and short fuzzing runs of the font description reader,
# the composition code reader, the picture decoder and pack reading.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"

source "$root/scripts/desktop.sh"
trap stop_display EXIT
start_display
export SDL_AUDIODRIVER=dummy
jobs=$(nproc)

echo "== formatting and layers"
scripts/check-format.sh
python3 scripts/check-layers.py
echo "== build: the programs, tests and benchmarks, warnings as errors"
scripts/build.sh ci
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" | tee build/ctest.log

echo "== clang build, warnings as errors, and the quick tests"
scripts/build.sh clang
ctest --test-dir build-clang --output-on-failure -j"$jobs" -L unit | tee build-clang/ctest.log

echo "== sanitizer build"
scripts/build.sh sanitize
echo "== sanitizer tests"
# Mesa's software renderer keeps allocations alive past exit; leaks are not ours to judge there.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE e2e |
    tee build-sanitize/ctest.log

echo "== soak: the sanitizer build driven at random for ${SOAK_SECONDS:-120} s"
scripts/soak.sh "${SOAK_SECONDS:-120}" build-sanitize

echo "== fuzzing the font reader, the composition code reader, the picture decoder and pack reading"
scripts/build.sh fuzz
# Four targets, 40 s each by default: under 3 minutes together.
for target in font:corpus code:code-corpus picture:picture-corpus pack:pack-corpus; do
    name=${target%%:*}
    corpus=$(mktemp -d)
    cp tests/fuzz/"${target#*:}"/* "$corpus"/
    if ! build-fuzz/fuzz/"$name"_fuzz -max_total_time="${FUZZ_SECONDS:-40}" -max_len=2048 "$corpus" \
        2>build-fuzz/"$name"-fuzz.log; then
        tail -n 60 build-fuzz/"$name"-fuzz.log
        exit 1
    fi
    tail -n 1 build-fuzz/"$name"-fuzz.log
done

# The test runs, summed: every test passed, or set -e would have stopped us above.
total=0
for log in build/ctest.log build-clang/ctest.log build-sanitize/ctest.log; do
    total=$((total + $(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")))
done
echo "tests: $total passed, 0 failed"
