#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time; a crash fails the run.
set -euo pipefail
dir="$1" seconds="$2"
shopt -s nullglob
targets=("$dir"/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $dir/fuzz" >&2; exit 1; }
artifacts="$dir/fuzz-artifacts"
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$dir/fuzz-corpus/$name"
    log="$artifacts/$name.log"
    mkdir -p "$corpus"
    printf '\n== %s for %ss\n' "$name" "$seconds"   # the previous log may end mid-line
    # Crash inputs land beside the log, not in the folder the script was started from.
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1; then
        cat "$log"   # the whole report: the stack and the input that crashed
        echo "$name failed" >&2
        exit 1
    fi
    tail -n 5 "$log"
done
