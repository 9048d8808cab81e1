#!/bin/sh
# Runs every fuzz target for a number of executions, starting from its seed inputs in
# tests/fuzz/corpus/<target>/ (read only). New inputs go to <build>/fuzz/work/<target>/corpus, a
# crashing input to <build>/fuzz/work/<target>/; the run stops at the first crash with its report.
# The level import goes last: it is the slowest, and it reaches into the import library, which
# still crashes on some damaged COLLADA files the game's own checks do not catch.
# Usage, from the repository root: sh tests/fuzz/run.sh BUILD_FOLDER [RUNS]
set -e
build=$1
runs=${2:-200000}
for target in config mesh_cache wav dds text_layout image_header cache_name cache_physics replay imported_meshes \
    mapping_line net_client net_host level_import; do
    work="$build/fuzz/work/$target"
    mkdir -p "$work/corpus"
    if ! "$build/fuzz/fuzz_$target" -runs="$runs" -artifact_prefix="$work/" "$work/corpus" \
        "tests/fuzz/corpus/$target" > "$work/log.txt" 2>&1; then
        cat "$work/log.txt"
        echo "fuzz_$target: FAILED, the input is saved in $work/"
        exit 1
    fi
    # libFuzzer's closing line: executions, coverage, features and the corpus it ended with.
    echo "fuzz_$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log.txt" | tail -n 1)"
done
