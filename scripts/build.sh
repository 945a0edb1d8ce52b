#!/usr/bin/env bash
# Configures and builds the programs and their resources into build/ (or the folder
# given as $1). The tests and benchmarks are built only on request: CMake options after
# the folder are passed on and win over these defaults, e.g.
#   scripts/build.sh build -DVORNALY_TESTS=ON -DVORNALY_BENCH=ON
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DVORNALY_TESTS=OFF -DVORNALY_BENCH=OFF "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
