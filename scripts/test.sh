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

echo "== formatting"
scripts/check-format.sh
echo "== build"
scripts/build.sh build -DVORNALY_TESTS=ON -DVORNALY_BENCH=ON
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" | tee build/ctest.log

echo "== sanitizer build"
scripts/build.sh build-sanitize -DVORNALY_SANITIZE=ON -DVORNALY_TESTS=ON -DVORNALY_BENCH=OFF
echo "== sanitizer tests"
# Mesa's software renderer keeps allocations alive past exit; leaks are not ours to judge there.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -E e2e |
    tee build-sanitize/ctest.log

echo "== soak: the sanitizer build driven at random for ${SOAK_SECONDS:-120} s"
scripts/soak.sh "${SOAK_SECONDS:-120}" build-sanitize

echo "== fuzzing the font reader, the composition code reader, the picture decoder and pack reading"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVORNALY_TESTS=ON -DVORNALY_FUZZ=ON -DVORNALY_BENCH=OFF >/dev/null
cmake --build build-fuzz --target font_fuzz code_fuzz picture_fuzz pack_fuzz -j"$jobs"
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

# Both test runs, summed: every test passed, or set -e would have stopped us above.
total=0
for log in build/ctest.log build-sanitize/ctest.log; do
    total=$((total + $(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")))
done
echo "tests: $total passed, 0 failed"
