#!/usr/bin/env bash
# Configures and builds with one of the presets of CMakePresets.json:
#   scripts/build.sh [PRESET] [FOLDER] [CMAKE_OPTIONS...]
# PRESET is release (the default: the programs and their resources alone, in build/), dev
# (with the tests and benchmarks), ci (dev with warnings as errors), clang, sanitize or
# fuzz. FOLDER, when given, replaces the preset's folder; CMake options after it win over
# the preset's, e.g. scripts/build.sh release build -DVORNALY_TESTS=ON
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
if [ $# -gt 0 ] && grep -q "\"name\": \"$1\"" CMakePresets.json; then
    preset=$1
    shift
fi
folder=
if [ $# -gt 0 ] && [ "${1:0:1}" != - ]; then
    folder=$1
    shift
fi
cmake --preset "$preset" ${folder:+-B "$folder"} "$@" >/dev/null
if [ -n "$folder" ]; then
    cmake --build "$folder" -j"$(nproc)"
else
    cmake --build --preset "$preset" -j"$(nproc)"
fi
