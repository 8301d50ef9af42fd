#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Karvo needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    lld                              # links the many test programs in a fraction of the default linker's time
    clang libclang-rt-dev            # fuzz targets and sanitizer runtimes
    libgtest-dev libgmock-dev libbenchmark-dev
    libxml2-dev zlib1g-dev libssl-dev
    libcurl4-openssl-dev openssl     # HTTP of the updater and the player's account page; the signing tests run openssl
    libtinyxml-dev                   # the lyric file (TinyXML 1)
    libpulse-dev pulseaudio pulseaudio-utils   # sound devices and volumes; the tests' private daemon and pactl
    libasound2-dev libasound2-plugins          # the ALSA mixer, and its PulseAudio plug-in for the tests
    qt6-base-dev qt6-image-formats-plugins   # the window layer, drawing, the media layer's frames; TIFF and more decoders
    fonts-noto-cjk fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming fonts-dejavu-core   # the CJK families the programs ask for
    xvfb xauth xcompmgr imagemagick   # scripts/screenshot.sh: a real display server, a compositor, the capture
    libfluidsynth-dev timgm6mb-soundfont libaubio-dev   # the singing engine: synthesis, the tests' soundfont, pitch checks
    libspeexdsp-dev                  # the singing engine: echo cancellation before scoring
    libmp3lame-dev                   # MP3 encoding (LAME, loaded at run time; its header gives the types)
    ffmpeg                           # ffprobe checks the WMV files the tests write
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev   # WMV, video and sound conversion
    qt6-svg-dev                      # the UI kit's skin: its pictures are SVG, rendered at build time
    libavdevice-dev                  # cameras (video-for-Linux) and the fake cameras' test picture (lavfi)
    xdg-utils                        # the desktop's opener of web addresses (xdg-open)
    dbus-daemon                      # a private session bus for the screen saver test
    trayer xdotool                   # a notification area and real clicks for the tray test under Xvfb
    openbox x11-utils                # the evening run (scripts/evening.sh): a window manager; xprop and xwininfo
    libsqlite3-dev                   # the local service's state
    libbz2-dev                       # reading the compressed Unihan files at build time
    unicode-data                     # Unihan: the pinyin and stroke counts of the local service's song catalogue
    espeak-ng                        # the voice key test's spoken prompts, made at build time (chimes without it)
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
