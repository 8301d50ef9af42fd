#!/usr/bin/env bash
# Sets up the machine, builds Karvo and runs its whole test suite.
#   scripts/test.sh              gcc build (build/), every test
#   scripts/test.sh --sanitize   clang AddressSanitizer + UndefinedBehaviorSanitizer build
#                                (build-asan/), the tests of code that reads outside bytes or
#                                keeps its own buffers, and the fuzz targets, which share its objects
#   scripts/test.sh --tsan       clang ThreadSanitizer build (build-tsan/), the tests of code
#                                whose threads share state
#   scripts/test.sh --fuzz SECS  the sanitizer build's fuzz targets, SECS seconds of fuzzing in all
# KARVO_JOBS overrides the number of parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=normal fuzzSeconds=0
case "${1:-}" in
    --sanitize) mode=asan ;;
    --tsan) mode=tsan ;;
    --fuzz) mode=fuzz; fuzzSeconds="${2:-300}" ;;
    "") ;;
    *) echo "usage: $0 [--sanitize | --tsan | --fuzz SECONDS]" >&2; exit 2 ;;
esac

scripts/setup.sh

jobs=${KARVO_JOBS:-$(nproc)}
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
case "$mode" in
    normal)    dir=build;      flags=() ;;
    asan|fuzz) dir=build-asan; flags=("${clang[@]}" -DKARVO_SANITIZE=address -DKARVO_FUZZ=ON) ;;
    tsan)      dir=build-tsan; flags=("${clang[@]}" -DKARVO_SANITIZE=thread) ;;
esac

# Check: -O1 without debug information; unity batches of the sources of each target.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Check -DKARVO_UNITY=ON -DKARVO_BENCH=OFF "${flags[@]}"
case "$mode" in
    normal)      cmake --build "$dir" -j "$jobs" ;;
    asan)        cmake --build "$dir" -j "$jobs" --target asan_tests fuzzers ;;
    tsan)        cmake --build "$dir" -j "$jobs" --target tsan_tests ;;
    fuzz)        cmake --build "$dir" -j "$jobs" --target fuzzers ;;
esac

if [ "$mode" = fuzz ]; then
    exec scripts/run-fuzzers.sh "$dir" "$fuzzSeconds" "$jobs"
fi

# Suppressions of reports inside system libraries, kept beside the code that meets them.
supp() { git ls-files -z "*$1.supp" 2>/dev/null | xargs -0r cat > "$dir/$1.supp"; echo "$PWD/$dir/$1.supp"; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$(supp lsan):print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(supp tsan)

# A sanitizer build starts a program a few times slower: the screenshots wait as long.
[ "$mode" = normal ] || export KARVO_SCREENSHOT_WAIT_SCALE=3

labels=()
[ "$mode" = asan ] && labels=(-L memory)
[ "$mode" = tsan ] && labels=(-L threads)
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "${labels[@]}"
