#!/usr/bin/env bash
# Screenshots of the recorder screen recording eight tracks from a JACK dummy
# server, under a private X server:  screenshots.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
out=$2
mkdir -p "$out"
takes=$(mktemp -d)
trap '"$here/../jack/jack-server.sh" stop molvane-shot; "$here/xvfb.sh" stop :98; rm -rf "$takes"' EXIT

MOLVANE_XVFB_SCREEN=1920x1200x24 "$here/xvfb.sh" start :98
"$here/../jack/jack-server.sh" start molvane-shot
export DISPLAY=:98 JACK_DEFAULT_SERVER=molvane-shot

for size in 960x720 1920x1080; do
  "$build/tests/molvane_screen_demo" "$build/tests/molvane_jack_feeder" "$takes" "$size" | while read -r view; do
    timeout 10 import -window root -crop "${size%x*}x$((${size#*x} + 40))+0+0" "$out/recorder-$view-$size.png"
    echo "saved $out/recorder-$view-$size.png"
  done
done
ls "$takes"
