#!/usr/bin/env bash
# An evening on this machine: sets the machine up, builds what is missing, starts the
# local service in the background and the lobby KarvoMobile on the member's display. The
# service stops when the lobby ends.
#   scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
bin=$build/bin
data=$build/service-data

scripts/setup.sh

# The same build tree as scripts/test.sh; only what the evening needs is built.
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check -DKARVO_UNITY=ON -DKARVO_BENCH=OFF
fi
targets=(karvo-local-service Updater KarvoVolCtrl WavRender LyricBlendFilter SlideShowFilter karvo_skin
         media_program_data karvona_demo_songs karvo_service_demo_songs)
for program in KarvoMobile KarvonaPlayer; do
    grep -q "^build $program:" "$build/build.ninja" && targets+=("$program")
done
cmake --build "$build" --target "${targets[@]}"

if [ ! -x "$bin/KarvoMobile" ]; then
    echo "The lobby (build/bin/KarvoMobile) is not in this checkout yet, so there is no evening to start."
    echo "The local service runs on its own with: build/bin/karvo-local-service"
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the lobby needs the member's desktop session (DISPLAY is not set)."
    echo "To run it on a virtual display instead: xvfb-run -a -s '-screen 0 1280x800x24' scripts/run.sh"
    exit 1
fi

# The service writes the programs' config.ini and update.cfg in build/bin. Its output (the
# first start's password for the member "demo", and errors) comes here; its log goes to
# build/service-data/service.log, where "ready" says it serves.
log=$data/service.log
logged=$( [ -f "$log" ] && stat -c %s "$log" || echo 0 )
"$bin/karvo-local-service" --data "$data" --program-folder "$bin" --quiet < /dev/null &
service=$!
stop_service() {
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
}
trap stop_service EXIT
ready=no
for _ in $(seq 1 300); do
    if [ -f "$log" ] && tail -c +"$((logged + 1))" "$log" | grep -q " ready$"; then ready=yes; break; fi
    kill -0 "$service" 2>/dev/null || break
    sleep 0.1
done
if [ "$ready" != yes ]; then
    echo "The local service did not start; see $log"
    exit 1
fi

echo "Starting the lobby; the local service stops when it ends."
cd "$bin"
./KarvoMobile
