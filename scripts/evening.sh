#!/usr/bin/env bash
# A member's evening end to end, as CI runs it: the local service on a fresh data folder,
# the lobby signed in through real input, the player started from it and so on, on a
# private X server (Xvfb) with a window manager (openbox), a compositing manager and a notification area (trayer), and a
# private sound server. Each step is checked where it shows; the screenshots, the programs'
# output and the service's log stay in BUILD/evening/.
#   scripts/evening.sh [BUILD]     BUILD: the build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$build/evening/run

scripts/setup.sh
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check -DKARVO_UNITY=ON -DKARVO_BENCH=OFF
fi
cmake --build "$build" -j "${KARVO_JOBS:-$(nproc)}" --target karvo_evening
rm -rf "$out"
mkdir -p "$out"

# Inside the X session: the window manager (waited for until it owns the screen), the
# compositing manager, the run; then exactly the processes started here end.
session='
    set -u
    openbox >/dev/null 2>&1 & manager=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    xcompmgr >/dev/null 2>&1 & compositor=$!
    trayer --edge top --align right --widthtype pixel --width 100 --height 32 --expand false >/dev/null 2>&1 & tray=$!
    status=0
    timeout -k 10 300 "$@" || status=$?
    kill "$tray" "$compositor" "$manager" 2>/dev/null
    wait "$tray" "$compositor" "$manager" 2>/dev/null
    exit $status
'
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24 +extension Composite -nolisten tcp" \
    bash -c "$session" evening "$build/evening/karvo_evening" --out "$out"
