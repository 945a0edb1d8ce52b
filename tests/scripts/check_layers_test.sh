#!/usr/bin/env bash
# The layering check on small trees: it passes a tree whose libraries include only what
# they link, and fails, naming the place, on an upward include, an include of a library
# beside it, a folder with two libraries and a program including what it does not link.
# Last, the repo itself passes. Usage: check_layers_test.sh CHECK_SCRIPT REPO
set -euo pipefail
check=$1
repo=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

# base <- middle <- top, and side beside middle (both on base); app links top.
make_tree() {
    rm -rf "${tree:?}"/*
    mkdir -p "$tree"/base "$tree"/middle "$tree"/side "$tree"/top "$tree"/app
    printf 'add_library(vornaly_base STATIC Base.cpp)\n' >"$tree"/base/CMakeLists.txt
    printf 'add_library(vornaly_middle STATIC Middle.cpp)\ntarget_link_libraries(vornaly_middle PUBLIC\n    vornaly_base)\n' \
        >"$tree"/middle/CMakeLists.txt
    printf 'add_library(vornaly_side STATIC Side.cpp)\ntarget_link_libraries(vornaly_side PUBLIC vornaly_base)\n' \
        >"$tree"/side/CMakeLists.txt
    printf 'add_library(vornaly_top STATIC Top.cpp)\ntarget_link_libraries(vornaly_top PRIVATE vornaly_middle)\n' \
        >"$tree"/top/CMakeLists.txt
    printf 'add_executable(vornaly-app Main.cpp)\ntarget_link_libraries(vornaly-app PRIVATE vornaly_top)\n' \
        >"$tree"/app/CMakeLists.txt
    printf '#pragma once\n' >"$tree"/base/Base.h
    printf '#include "base/Base.h"\n#include <vector>\n' >"$tree"/base/Base.cpp
    printf '#include "base/Base.h"\n' >"$tree"/middle/Middle.h
    printf '#include "middle/Middle.h"\n' >"$tree"/middle/Middle.cpp
    printf '#include "base/Base.h"\n' >"$tree"/side/Side.cpp
    # Reaches base through middle: allowed.
    printf '#include "middle/Middle.h"\n#include "base/Base.h"\n' >"$tree"/top/Top.cpp
    printf '#include "top/Top.h"\n#include "base/Base.h"\n' >"$tree"/app/Main.cpp
}

# expect STATUS TEXT CASE: the check exits with STATUS and prints TEXT.
expect() {
    local status=0 output
    output=$(python3 "$check" "$tree" 2>&1) || status=$?
    if [ "$status" != "$1" ] || ! grep -qF -- "$2" <<<"$output"; then
        echo "FAIL: $3: exit $status, output:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $3"
    fi
}

make_tree
expect 0 "layers: 4 libraries" "a tree that includes only what it links passes"

make_tree
printf '#include "top/Top.h"\n' >>"$tree"/base/Base.h
expect 1 "base/Base.h:2: vornaly_base includes top/Top.h of vornaly_top" "an upward include in a header fails"

make_tree
printf '#include "side/Side.h"\n' >>"$tree"/middle/Middle.cpp
expect 1 "middle/Middle.cpp:2: vornaly_middle includes side/Side.h of vornaly_side" "an include beside fails"

make_tree
printf '#include "side/Side.h"\n' >>"$tree"/app/Main.cpp
expect 1 "app/Main.cpp:3: vornaly-app includes side/Side.h of vornaly_side" "a program's unlinked include fails"

make_tree
printf 'add_library(vornaly_extra STATIC Extra.cpp)\n' >>"$tree"/side/CMakeLists.txt
expect 1 "side/CMakeLists.txt: one folder holds 2 libraries" "a folder with two libraries fails"

if ! python3 "$check" "$repo" >/dev/null; then
    echo "FAIL: the repo's own layers"
    python3 "$check" "$repo"
    failures=$((failures + 1))
fi
[ "$failures" = 0 ]
