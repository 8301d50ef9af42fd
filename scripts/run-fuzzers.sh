#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build within one time budget; a crash fails the run.
#   run-fuzzers.sh BUILD_DIR TOTAL_SECONDS [PARALLEL]
# The budget is shared: PARALLEL targets run at once, each for PARALLEL × TOTAL / count
# seconds, so the whole run takes about TOTAL seconds however many targets there are.
set -euo pipefail
dir="$1" total="$2" parallel="${3:-1}"
# Absolute, because a target may change its working folder (the player reads files relative to it).
dir=$(cd "$dir" && pwd)
shopt -s nullglob
targets=()
for t in "$dir"/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$t"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $dir/fuzz" >&2; exit 1; }
seconds=$(( parallel * total / ${#targets[@]} ))
[ "$seconds" -ge 5 ] || seconds=5
artifacts="$dir/fuzz-artifacts"
mkdir -p "$artifacts"
echo "fuzzing ${#targets[@]} targets, ${seconds}s each, $parallel at a time"

fuzzOne() {
    local target="$1" seconds="$2" dir="$3" artifacts="$4"
    local name corpus log
    name=$(basename "$target")
    corpus="$dir/fuzz-corpus/$name"
    log="$artifacts/$name.log"
    mkdir -p "$corpus"
    # Crash inputs land beside the log, not in the folder the script was started from.
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1; then
        printf '\n== %s failed\n' "$name"
        cat "$log"   # the whole report: the stack and the input that crashed
        return 1
    fi
    printf '\n== %s: %s\n' "$name" "$(grep -E '^stat::number_of_executed_units' "$log" | tr -s ' ')"
}
export -f fuzzOne
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'fuzzOne "$@"' _ {} "$seconds" "$dir" "$artifacts"
