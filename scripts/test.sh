#!/usr/bin/env bash
# Sets up the machine, builds Karvo and runs its whole test suite.
#   scripts/test.sh              normal build (build/)
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   scripts/test.sh --tsan       ThreadSanitizer (build-tsan/)
#   scripts/test.sh --fuzz SECS  builds the libFuzzer targets with clang and runs each for SECS seconds
set -euo pipefail
cd "$(dirname "$0")/.."

mode=normal fuzzSeconds=0
case "${1:-}" in
    --sanitize) mode=asan ;;
    --tsan) mode=tsan ;;
    --fuzz) mode=fuzz; fuzzSeconds="${2:-20}" ;;
    "") ;;
    *) echo "usage: $0 [--sanitize | --tsan | --fuzz SECONDS]" >&2; exit 2 ;;
esac

scripts/setup.sh

jobs=$(nproc)
case "$mode" in
    normal) dir=build; flags=() ;;
    asan)   dir=build-asan; flags=(-DKARVO_SANITIZE=address) ;;
    tsan)   dir=build-tsan; flags=(-DKARVO_SANITIZE=thread) ;;
    fuzz)   dir=build-fuzz; flags=(-DKARVO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
esac

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
if [ "$mode" = fuzz ]; then
    cmake --build "$dir" -j "$jobs" --target fuzzers
else
    cmake --build "$dir" -j "$jobs"
fi

if [ "$mode" = fuzz ]; then
    scripts/run-fuzzers.sh "$dir" "$fuzzSeconds"
    exit 0
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
