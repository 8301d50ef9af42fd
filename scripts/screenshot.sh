#!/usr/bin/env bash
# Starts a program on a private X server (Xvfb) with a compositing manager (xcompmgr), so
# translucent windows blend as on a desktop, and saves a PNG of the whole screen.
#   scripts/screenshot.sh [-o out.png] [-s 1280x800] [-w seconds] [-n] -- program [args...]
#     -o  where the picture goes (default: screenshot.png)
#     -s  screen size (default: 1280x800)
#     -w  seconds to wait after starting the program before the picture is taken (default: 3)
#     -n  no compositing manager (translucent windows then show over black)
# The program runs with QT_QPA_PLATFORM=xcb and is stopped after the picture is taken.
# KARVO_SCREENSHOT_WAIT_SCALE multiplies the wait (the sanitizer builds start programs slower).
set -euo pipefail

out=screenshot.png size=1280x800 wait=3 compositor=1
while getopts "o:s:w:n" option; do
    case "$option" in
        o) out="$OPTARG" ;;
        s) size="$OPTARG" ;;
        w) wait="$OPTARG" ;;
        n) compositor=0 ;;
        *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { echo "screenshot.sh: size must be WIDTHxHEIGHT" >&2; exit 2; }
[[ "$wait" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "screenshot.sh: wait must be a number of seconds" >&2; exit 2; }
scale=${KARVO_SCREENSHOT_WAIT_SCALE:-1}
[[ "$scale" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "screenshot.sh: KARVO_SCREENSHOT_WAIT_SCALE must be a number" >&2; exit 2; }
wait=$(awk -v w="$wait" -v s="$scale" 'BEGIN { print w * s }')
for tool in xvfb-run xauth import; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done
[ "$compositor" = 0 ] || command -v xcompmgr >/dev/null || { echo "screenshot.sh: xcompmgr is missing (run scripts/setup.sh)" >&2; exit 1; }
out=$(realpath -m "$out")

# Runs inside the X session: the compositor, then the program, the picture, and cleanup of
# exactly the processes started here.
session='
    set -u
    out=$1 wait=$2 compositor=$3; shift 3
    manager=
    if [ "$compositor" = 1 ]; then
        xcompmgr >/dev/null 2>&1 & manager=$!
        sleep 0.5
    fi
    QT_QPA_PLATFORM=xcb "$@" & program=$!
    sleep "$wait"
    status=0
    if ! kill -0 "$program" 2>/dev/null; then
        echo "screenshot.sh: the program ended before the picture was taken" >&2
        status=1
    fi
    import -window root "$out" || status=1
    kill "$program" 2>/dev/null; wait "$program" 2>/dev/null
    if [ -n "$manager" ]; then kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; fi
    exit $status
'
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 ${size}x24 +extension Composite -nolisten tcp" \
    bash -c "$session" screenshot "$out" "$wait" "$compositor" "$@"
echo "saved $out"
