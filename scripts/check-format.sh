#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the project differs from what the repo's
# .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -d .git ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find support engine drawing registry state fractal render raster app compose tools tests bench main.cpp \
        -name '*.cpp' -o -name '*.h')
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/vornaly-format.log; then
    grep -o '^[^:]*\.\(cpp\|h\)' /tmp/vornaly-format.log | sort -u | sed 's/^/not formatted: /'
    echo "run: clang-format -i <file>"
    exit 1
fi
echo "formatting: ${#files[@]} files as .clang-format says"
